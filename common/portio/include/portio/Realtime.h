#pragma once

namespace portio {

/// Raises the process to real-time scheduling for a capture (true) and returns it to normal
/// scheduling afterwards (false). Tries SCHED_FIFO first and the highest nice level second;
/// failures are ignored, since an unprivileged user simply gets EPERM and captures at normal
/// priority.
void SetRealtime(bool on);

} // namespace portio
