#include <portio/Realtime.h>

#if defined(__linux__) || defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#define PORTIO_HAVE_POSIX_SCHED 1
#endif

namespace portio {

#if defined(PORTIO_HAVE_POSIX_SCHED)

namespace {

// How the process ran before SetRealtime(true), so that SetRealtime(false) puts exactly that
// back. Scheduling is process-wide state anyway; this only remembers what we changed.
struct Saved
{
    bool active = false;
    bool scheduler = false;
    int policy = SCHED_OTHER;
    sched_param param{};
    bool nice = false;
    int niceValue = 0;
};

Saved& SavedState()
{
    static Saved saved;
    return saved;
}

} // namespace

void SetRealtime(bool on)
{
    Saved& saved = SavedState();
    if (on) {
        if (saved.active) {
            return;
        }
        saved = Saved{};
        saved.active = true;
        const int policy = sched_getscheduler(0);
        sched_param param{};
        if (policy >= 0 && sched_getparam(0, &param) == 0) {
            sched_param fifo{};
            // Below the kernel's own threads (which run at 50) so that the machine stays usable.
            fifo.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
            if (sched_setscheduler(0, SCHED_FIFO, &fifo) == 0) {
                saved.scheduler = true;
                saved.policy = policy;
                saved.param = param;
                return;
            }
        }
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        if (errno == 0 && setpriority(PRIO_PROCESS, 0, -20) == 0) {
            saved.nice = true;
            saved.niceValue = nice;
        }
        return;
    }
    if (!saved.active) {
        return;
    }
    if (saved.scheduler) {
        sched_setscheduler(0, saved.policy, &saved.param);
    }
    if (saved.nice) {
        setpriority(PRIO_PROCESS, 0, saved.niceValue);
    }
    saved = Saved{};
}

#else

void SetRealtime(bool) {}

#endif

} // namespace portio
