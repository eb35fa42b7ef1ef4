#pragma once

// What a lock guards and who must hold it, written where a reader looks:
// on the fields and functions themselves. Under GCC they expand to nothing
// and serve as documentation only. Clang reads them; its -Wthread-safety
// check needs locks whose class is a capability, which libstdc++'s
// std::mutex and platform::RecursiveLock are not (yet): a field guarded by
// one of those draws -Wthread-safety-attributes, so the check stays off.
#if defined(__clang__)
#define NORVALE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define NORVALE_THREAD_ANNOTATION(x)
#endif

// A field read or written only while the named lock is held. Most fields
// say the same in a "guarded by" comment; both read the same to a person.
#define GUARDED_BY(lock) NORVALE_THREAD_ANNOTATION(guarded_by(lock))
