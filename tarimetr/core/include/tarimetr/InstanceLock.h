#pragma once

namespace tarimetr {

enum class InstanceClaim { Claimed, AlreadyRunning, Failed };

/// The system-wide mark that one copy of the program runs; once claimed it is held until the object
/// goes away.
class InstanceLock
{
public:
    virtual ~InstanceLock() = default;
    virtual InstanceClaim Claim() = 0;
};

} // namespace tarimetr
