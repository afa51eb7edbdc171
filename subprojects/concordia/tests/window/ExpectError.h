#ifndef CONCORDIA_TESTS_WINDOW_EXPECTERROR_H
#define CONCORDIA_TESTS_WINDOW_EXPECTERROR_H

#include <gtest/gtest.h>

#include <string>

// Expects the call to throw an Error whose message is exactly the given one.
template <typename Error, typename Call>
void ExpectError(Call call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error& e) {
        EXPECT_EQ(message, e.what());
    }
}

#endif
