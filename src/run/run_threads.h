// The threads of a run and what they may reserve. Every thread is started
// with an explicit stack size, so that a virtual-memory limit leaves the
// search nearly all of the room it grants: the engines get a stack of
// `engine_stack_bytes`, the memory monitor and the progress table a small one.
// A thread that cannot be created, or a helper thread that runs out of
// memory, ends the run as MEMOUT like an engine that runs out of memory.
#pragma once

#include <boost/thread/thread.hpp>

#include <cstddef>
#include <exception>
#include <iostream>
#include <new>
#include <utility>

constexpr std::size_t engine_stack_bytes = std::size_t(8) << 20;
constexpr std::size_t helper_stack_bytes = std::size_t(256) << 10;

// Starts `body` on a new thread with a stack of `stack_bytes`; throws
// boost::thread_resource_error when the thread cannot be created.
template <class F> boost::thread start_thread(std::size_t stack_bytes, F&& body)
{
    boost::thread::attributes attributes;
    attributes.set_stack_size(stack_bytes);
    return boost::thread(attributes, std::forward<F>(body));
}

// Ends the run as MEMOUT: the fatal message on standard error, the execution
// state, and the memory limit lifted so that the statistics can be printed.
// Keeps an execution state that an earlier limit or signal has set.
void end_run_out_of_memory(const char* message);

// Runs a helper thread's body (memory monitor, progress table): running out
// of memory there ends the run as MEMOUT instead of terminating the process.
template <class F> void run_helper(F&& body) noexcept
{
    try {
        body();
    } catch (const boost::thread_interrupted&) {
        // the driver ended the helper: its normal end
    } catch (const std::bad_alloc&) {
        end_run_out_of_memory("a helper thread reached the memory limit");
    } catch (const std::exception& e) {
        std::cerr << "a helper thread stopped: " << e.what() << std::endl;
    }
}
