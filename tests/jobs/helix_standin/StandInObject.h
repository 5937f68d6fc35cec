#pragma once

#include "StandInJournal.h"
#include "jobs/HelixSdk.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace vidmill::standin {

// Reference counting and the journal's label for every stand-in object. Objects are
// made with one reference (the one handed out).
template <typename Interface>
class Object : public Interface {
public:
    explicit Object(std::string label) : label_(std::move(label)) { CountObject(1); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HxtResult QueryInterface(HxtInterfaceId id, void** object) override {
        if (object == nullptr) {
            return kHxtInvalidPointer;
        }
        // Only the basic interface is answered here; any other id clears *object and adds no
        // reference.
        if (id != HxtInterfaceId::kUnknown) {
            *object = nullptr;
            return kHxtNoInterface;
        }
        AddRef();
        *object = this;
        return kHxtOk;
    }
    uint32_t AddRef() override { return references_.fetch_add(1) + 1; }
    uint32_t Release() override {
        // fetch_sub returns the count before the change, so a result of 1 means the last reference
        // is gone. The journal line has to come before the delete, which destroys label_.
        const uint32_t left = references_.fetch_sub(1) - 1;
        if (left == 0) {
            Record(label_ + " released");
            delete this;
        }
        return left;
    }

    const std::string& label() const { return label_; }

protected:
    // Protected, so objects end through Release and cannot be deleted from outside or put on the
    // stack.
    virtual ~Object() { CountObject(-1); }

private:
    std::string label_;
    std::atomic<uint32_t> references_{1};
};

// Named properties, each call journalled as "<label>.<Setter> <name>=<value>".
template <typename Interface>
class Bag : public Object<Interface> {
public:
    using Object<Interface>::Object;

    HxtResult SetString(const char* name, const char* value) override {
        return Set("SetString", name, value);
    }
    HxtResult SetDouble(const char* name, double value) override {
        char text[64];
        // Rounded to one decimal for the journal and the stored value alike: 29.97 becomes "30.0".
        std::snprintf(text, sizeof text, "%.1f", value);
        return Set("SetDouble", name, text);
    }
    HxtResult SetBool(const char* name, bool value) override { return Set("SetBool", name, value ? "true" : "false"); }
    HxtResult SetUInt(const char* name, uint64_t value) override {
        return Set("SetUInt", name, std::to_string(value));
    }
    HxtResult SetTime(const char* name, int64_t milliseconds) override {
        return Set("SetTime", name, std::to_string(milliseconds) + " ms");
    }
    // Not journalled. The pointer belongs to the map and holds only until the property is changed
    // or the bag goes away; an unknown name gives nullptr.
    const char* GetString(const char* name) override {
        const auto found = properties_.find(name);
        return found == properties_.end() ? nullptr : found->second.c_str();
    }
    HxtResult GetBool(const char* name, bool* value) override {
        const HxtResult result = Call(this->label() + ".GetBool", name);
        const char* text = GetString(name);
        // A property that was not set is a failure, not false. One holding any text other than
        // "true" reads as false.
        if (result < 0 || value == nullptr || text == nullptr) {
            return result < 0 ? result : kHxtFail;
        }
        *value = std::string(text) == "true";
        return kHxtOk;
    }

    // Takes the bag's properties (a part built from a bag), without journalling.
    void CopyFrom(Bag<IHXTPropertyBag>& bag) { properties_ = bag.properties(); }
    const std::map<std::string, std::string>& properties() const { return properties_; }
    // Stores a value without journalling it, so a test cannot make this fail.
    void Put(const std::string& name, const std::string& value) { properties_[name] = value; }

private:
    HxtResult Set(const char* setter, const char* name, const std::string& value) {
        const HxtResult result = Call(this->label() + "." + setter, std::string(name) + "=" + value);
        // A refused call leaves the earlier value in place. Names are shared by all the setters,
        // so SetUInt on a name replaces what SetString stored there.
        if (result >= 0) {
            properties_[name] = value;
        }
        return result;
    }

    std::map<std::string, std::string> properties_;
};

using PropertyBag = Bag<IHXTPropertyBag>;

}  // namespace vidmill::standin
