// GoogleTest entry of the help transport's tests: the test CA (for TURN over TLS) is
// made before any test runs, as the TLS context reads SSL_CERT_FILE once.

#include "tests/net/ice/IceTestSupport.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    icetest::testPki();
    const int result = RUN_ALL_TESTS();
    icetest::removeTestPki();
    return result;
}
