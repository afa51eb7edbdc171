#ifndef TAVRIN_TESTING_SUPPORT_ERROROF_H
#define TAVRIN_TESTING_SUPPORT_ERROROF_H

#include <exception>
#include <functional>
#include <string>

// The message of the exception that `action` throws, or "no error".
inline std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

#endif
