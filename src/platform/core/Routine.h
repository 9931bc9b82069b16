#pragma once

#include "platform/core/Coroutine.h"
#include "platform/core/RoutineFramePool.h"

#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct WaitRequest {
    enum class Kind { Frame, Seconds };
    Kind kind = Kind::Frame;
    float seconds = 0.f;
};

// A timed sequence: a C++20 coroutine returned by a behaviour's method and started with
// Behaviour::startRoutine. It runs at once up to its first wait and then resumes in later frames.
// A Routine that is never started destroys its frame unrun.
class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        // Frames come from the pool: a routine that starts itself again reuses the frame memory.
        static void* operator new(std::size_t size) { return RoutineFramePool::allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RoutineFramePool::release(frame, size);
        }

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    // Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(handle_, nullptr); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_;
};

// Awaiters. Each has a user-declared constructor: g++ 12 destroys aggregate awaiter temporaries twice.
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept {
        handle.promise().wait = {WaitRequest::Kind::Seconds, seconds_};
    }
    void await_resume() const noexcept {}

private:
    float seconds_;
};

class WaitForNextFrame {
public:
    WaitForNextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept {
        handle.promise().wait = {WaitRequest::Kind::Frame, 0.f};
    }
    void await_resume() const noexcept {}
};

// `co_await waitSeconds(1.2f)`: resumes in the first frame whose scaled time reaches the deadline
// (never while the time scale is 0); 0 s means the next frame.
inline WaitForSeconds waitSeconds(float seconds) {
    return WaitForSeconds(seconds);
}
// `co_await nextFrame()`: resumes in the next frame.
inline WaitForNextFrame nextFrame() {
    return WaitForNextFrame();
}

} // namespace engine
