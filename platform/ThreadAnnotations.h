#pragma once

// What a lock guards and who must hold it, written where a reader looks: on
// the fields and functions themselves. Clang checks them (scripts/
// thread-safety.sh builds the libraries with -Wthread-safety -Werror); under
// GCC they expand to nothing and read as documentation.
//
// Only a capability can be named here: platform::Mutex, platform::
// RecursiveLock and the classes that wrap them. libstdc++'s std::mutex is
// none, so a field it guards says so in a comment and goes unchecked.
#if defined(__clang__)
#define NORVALE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define NORVALE_THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks.
#define CAPABILITY(name) NORVALE_THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock from construction to destruction.
#define SCOPED_CAPABILITY NORVALE_THREAD_ANNOTATION(scoped_lockable)

// A field read or written only while the named lock is held.
#define GUARDED_BY(lock) NORVALE_THREAD_ANNOTATION(guarded_by(lock))
// The same for what a pointer field points at.
#define PT_GUARDED_BY(lock) NORVALE_THREAD_ANNOTATION(pt_guarded_by(lock))

// A function its caller must call with the lock held (and still holds after).
#define REQUIRES(...) NORVALE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function its caller must not call with the lock held (it takes it).
#define EXCLUDES(...) NORVALE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that returns with the lock held, or that releases it.
#define ACQUIRE(...) NORVALE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) NORVALE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that holds the lock on return when it returns the given value.
#define TRY_ACQUIRE(...) NORVALE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// A function that returns a reference to the lock itself.
#define RETURN_CAPABILITY(lock) NORVALE_THREAD_ANNOTATION(lock_returned(lock))

// Only for the few bodies the check cannot follow (a lock's own
// implementation); each use says why.
#define NO_THREAD_SAFETY_ANALYSIS NORVALE_THREAD_ANNOTATION(no_thread_safety_analysis)
