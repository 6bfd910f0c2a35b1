#pragma once

namespace rastrel {

/// Masking of hardware interrupts around a capture, so that nothing stretches the sample spacing.
class InterruptControl
{
public:
    virtual ~InterruptControl() = default;
    virtual void DisableInterrupts() = 0;
    virtual void EnableInterrupts() = 0;
};

/// A user-space process on Linux cannot mask interrupts (cli needs ring 0), so both calls do
/// nothing; the capture still runs, only without protection from interrupt jitter.
class NoInterruptControl final : public InterruptControl
{
public:
    void DisableInterrupts() override {}
    void EnableInterrupts() override {}
};

} // namespace rastrel
