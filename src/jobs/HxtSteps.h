#pragma once

#include "jobs/HelixSdk.h"

namespace vidmill {

// Runs a series of SDK calls until the first one fails:
//     HxtSteps steps;
//     steps([&] { return factory.CreateJob(job.Out()); });
//     steps([&] { return job->SetBool("enableTwoPass", true); });
//     return steps.result();
class HxtSteps {
public:
    // Calls step (a callable returning an HxtResult) unless an earlier step failed.
    template <typename Step>
    HxtSteps& operator()(Step&& step) {
        if (result_ >= 0) {
            result_ = step();
        }
        return *this;
    }
    HxtResult result() const { return result_; }
    bool ok() const { return result_ >= 0; }

private:
    HxtResult result_ = kHxtOk;
};

}  // namespace vidmill
