#pragma once

#include "jobs/HelixSdk.h"

#include <atomic>
#include <string>

// The stand-in's journal of calls and the behaviour a test asked for.
namespace vidmill::standin {

void Record(const std::string& line);

// Records "<call> <detail>" (or "<call>") and answers as the test asked: kHxtOk,
// kHxtFail, or an exception.
HxtResult Call(const std::string& call, const std::string& detail = {});

// Counts the SDK objects alive.
void CountObject(int change);

// When the test asked for a hold: waits until it releases it or cancelled turns true.
void HoldIfAsked(const std::atomic<bool>& cancelled);

}  // namespace vidmill::standin
