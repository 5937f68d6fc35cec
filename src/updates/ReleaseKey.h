#pragma once

namespace vidmill {

// Base64 of the raw Ed25519 public key of the project's releases. Every update
// description must be signed with its private half. It is built in: no setting or
// file beside the program can add another key or replace it.
constexpr const char* kReleasePublicKey = "rWIUbcDHEVGRr5zKUSn/snq1SapVbwQ9/F9Y5qJrlJ0=";

}  // namespace vidmill
