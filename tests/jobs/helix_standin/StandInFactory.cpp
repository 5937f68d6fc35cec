// The stand-in SDK's exports and its job factory.
#include "StandInJob.h"
#include "StandInParts.h"

#include <cstring>
#include <string>

namespace vidmill::standin {
namespace {

// Each method journals its call under "factory." and hands the part it made to Make, which gives
// it out or releases it. The static_casts rely on every bag coming from this library, made by
// CreatePropertyBag.
class ClassFactory final : public Object<IHXTClassFactory> {
public:
    ClassFactory() : Object("factory") {}

    HxtResult CreateJob(IHXTEncodingJob** job) override {
        return Make(Call("factory.CreateJob"), new EncodingJob(), job);
    }
    HxtResult CreatePropertyBag(IHXTPropertyBag** bag) override {
        // Counting starts at 1 for each factory, so the first bag is journalled as
        // "factory.CreatePropertyBag bag1" and its setters as "bag1.SetString ...".
        const std::string label = "bag" + std::to_string(++bags_);
        return Make(Call("factory.CreatePropertyBag", label), new PropertyBag(label), bag);
    }
    HxtResult BuildInput(IHXTPropertyBag* bag, IHXTInput** input) override {
        auto* part = new Input("input");
        part->CopyFrom(*static_cast<PropertyBag*>(bag));
        HxtResult result = Call("factory.BuildInput", static_cast<PropertyBag*>(bag)->label());
        // Attach runs only when the call itself passed; if it fails, the result turns into
        // kHxtFail and Make releases the part.
        if (result >= 0 && !part->Attach()) {
            result = kHxtFail;
        }
        return Make(result, part, input);
    }
    HxtResult BuildPrefilter(IHXTPropertyBag* bag, IHXTPrefilter** prefilter) override {
        auto* part = new Prefilter("prefilter" + std::to_string(++prefilters_));
        part->CopyFrom(*static_cast<PropertyBag*>(bag));
        return Make(Call("factory.BuildPrefilter", static_cast<PropertyBag*>(bag)->label()), part, prefilter);
    }
    HxtResult BuildOutput(IHXTOutput** output) override {
        return Make(Call("factory.BuildOutput"), new Output("output" + std::to_string(++outputs_)), output);
    }
    HxtResult BuildDestination(IHXTPropertyBag* bag, IHXTDestination** destination) override {
        auto* part = new Destination("destination");
        part->CopyFrom(*static_cast<PropertyBag*>(bag));
        return Make(Call("factory.BuildDestination", static_cast<PropertyBag*>(bag)->label()), part, destination);
    }
    HxtResult BuildMediaProfile(IHXTMediaProfile** profile) override {
        return Make(Call("factory.BuildMediaProfile"), new MediaProfile("profile"), profile);
    }
    HxtResult CreateAudienceEnumerator(IHXTAudienceEnumerator** enumerator) override {
        return Make(Call("factory.CreateAudienceEnumerator"), new AudienceEnumerator("audiences"), enumerator);
    }

private:
    // Hands the new part out, or releases it when the call failed.
    template <typename Interface, typename Part>
    static HxtResult Make(HxtResult result, Part* part, Interface** out) {
        // The part arrives with its one reference. On success that reference becomes the caller's;
        // otherwise it is released here and *out stays untouched. A failed call keeps its own code
        // even when out is null.
        if (result < 0 || out == nullptr) {
            part->Release();
            return result < 0 ? result : kHxtInvalidPointer;
        }
        *out = part;
        return result;
    }

    int bags_ = 0;
    int prefilters_ = 0;
    int outputs_ = 0;
};

// The search-path block as "name=folder" entries joined by '|'.
std::string DescribeSearchPath(const char* block) {
    std::string text;
    // Entries are NUL-terminated and an empty one ends the block, so the block needs a second NUL
    // at its end. "a=/x", "b=/y" and the empty entry give "a=/x|b=/y".
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        text += text.empty() ? "" : "|";
        text += entry;
    }
    return text;
}

}  // namespace
}  // namespace vidmill::standin

using namespace vidmill;

extern "C" {

HxtResult SetDLLAccessPath(const char* paths) {
    return standin::Call("SetDLLAccessPath", paths != nullptr ? standin::DescribeSearchPath(paths) : "(null)");
}

HxtResult HXTCreateJobFactory(IHXTClassFactory** factory) {
    const HxtResult result = standin::Call("HXTCreateJobFactory");
    // The factory is made only after these checks, so there is nothing to release on failure.
    if (result < 0 || factory == nullptr) {
        return result < 0 ? result : kHxtInvalidPointer;
    }
    *factory = new standin::ClassFactory();
    return kHxtOk;
}
}
