#pragma once
// Where a folder finds its run-time state: the program object owns the state
// and attaches it here while it lives. Using the state with no program object
// is a programming error and ends the process with a message naming the owner.
namespace nelvo {

[[noreturn]] void stateUsedWithoutProgram(const char* owner);

template <typename State>
class StateSlot {
public:
    explicit constexpr StateSlot(const char* owner) : owner_(owner) {}
    State& get() const {
        if (state_ == nullptr) stateUsedWithoutProgram(owner_);
        return *state_;
    }
    void attach(State* state) { state_ = state; }

private:
    const char* owner_;
    State* state_ = nullptr;
};

}  // namespace nelvo
