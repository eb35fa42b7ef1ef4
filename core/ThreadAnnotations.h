#pragma once

// What a lock guards and who must hold it, written where a reader looks:
// on the fields and functions themselves. Under GCC they expand to nothing
// and serve as documentation only. Clang reads them; its -Wthread-safety
// check needs locks whose class is a CAPABILITY, which libstdc++'s
// std::mutex and platform::RecursiveLock are not (yet): a field guarded by
// one of those draws -Wthread-safety-attributes, so the check stays off.
#if defined(__clang__)
#define NORVALE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define NORVALE_THREAD_ANNOTATION(x)
#endif

// A class that is a lock.
#define CAPABILITY(name) NORVALE_THREAD_ANNOTATION(capability(name))
// A field read or written only while the named lock is held.
#define GUARDED_BY(lock) NORVALE_THREAD_ANNOTATION(guarded_by(lock))
// A pointer field whose target is touched only while the named lock is held.
#define PT_GUARDED_BY(lock) NORVALE_THREAD_ANNOTATION(pt_guarded_by(lock))
// A function its caller must call with the named lock held.
#define REQUIRES(...) NORVALE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes or releases the named lock (the object itself when
// none is named).
#define ACQUIRE(...) NORVALE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) NORVALE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) NORVALE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// A class whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY NORVALE_THREAD_ANNOTATION(scoped_lockable)
