#pragma once

// What a test asks of the stand-in producer SDK (the library libencsession.so that the
// test tree builds in place of the real one). The test opens the same library file the
// encoder loads, so both see one journal.
extern "C" {

// Forgets the journal and every behaviour asked for.
void HelixStandInReset();
// Every call and property the SDK received since the reset, one per line, in order.
// Valid until the next call.
const char* HelixStandInJournal();
// The call named as in the journal ("factory.CreateJob", "job.StartEncoding",
// "SetDLLAccessPath" ...) fails from now on, or throws.
void HelixStandInFailAt(const char* call);
void HelixStandInThrowAt(const char* call);
// The encoding waits after its first pass until released (or cancelled).
void HelixStandInHoldFirstPass(int hold);
void HelixStandInReleaseHold();
// True once the encoding waits in its hold.
int HelixStandInHolding();
// SDK objects alive now (0 once a job has released everything).
int HelixStandInLiveObjects();
}
