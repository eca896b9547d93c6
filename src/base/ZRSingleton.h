// Process-wide singleton holder: the object is built on the first call of
// Instance (thread-safe) and destroyed at process exit, in reverse order of
// construction with the other singletons.
#pragma once

namespace Korvane {

template <class T>
class ZRSingleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }

    ZRSingleton() = delete;
};

}  // namespace Korvane
