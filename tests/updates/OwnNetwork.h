#pragma once

#include <functional>
#include <optional>

namespace vidmill::test {

// The address besides loopback that RunInOwnNetwork gives its body.
inline constexpr const char* kOutsideAddress = "10.89.0.1";

// Runs body in a child process inside a network namespace of its own (made with
// unshare), whose loopback interface is up and also carries kOutsideAddress: an address
// that is not loopback, from which nothing can leave this machine. The body's failed
// expectations are printed by the child. Gives whether the body ran without one;
// nothing when this machine does not allow the namespace.
std::optional<bool> RunInOwnNetwork(const std::function<void()>& body);

}  // namespace vidmill::test
