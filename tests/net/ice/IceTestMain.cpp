// GoogleTest entry of the ICE agent's and TURN stream's tests: the test CA is made
// before any test runs, as the TLS context reads SSL_CERT_FILE once per process.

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
