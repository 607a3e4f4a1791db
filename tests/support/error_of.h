#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace tessel::test {

// What a call that can fail answers, as one text for comparing: the reason it failed, empty when it was
// done. The call gets the errorText to fill; a call that failed must say so both ways.
template <typename Call>
QString ErrorOf(Call call)
{
    QString error;
    const bool done = call(&error);
    EXPECT_EQ(done, error.isEmpty()) << error.toStdString();
    return error;
}

} // namespace tessel::test
