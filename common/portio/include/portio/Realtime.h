#pragma once

namespace portio {

/// Raises the calling thread (the one that runs the capture loop; on Linux scheduling policy and
/// nice level belong to each thread) to real-time scheduling for a capture (true), and puts back
/// what it found afterwards (false). Tries SCHED_FIFO first and the highest nice level second;
/// failures are ignored, since an unprivileged user simply gets EPERM and captures at normal
/// priority. Calls must pair up on one thread.
void SetRealtime(bool on);

} // namespace portio
