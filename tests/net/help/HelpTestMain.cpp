// GoogleTest entry of the help transport's tests: the test CA (for TURN over TLS) is
// made before any test runs, as the TLS context reads SSL_CERT_FILE once. The scripted
// service's own CA is added when its environment has set up, so that one bundle trusts
// both the relay's and the service's certificates.

#include "tests/net/ice/IceTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace
{
std::string readAll (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class BothCas : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* current = std::getenv ("SSL_CERT_FILE");
        const std::string relayCa = icetest::testPki().caFile;
        if (current == nullptr || relayCa == current)
            return;
        bundle = icetest::testPki().directory + "/both-" + std::to_string (::getpid()) + ".pem";
        std::ofstream out (bundle, std::ios::binary);
        out << readAll (relayCa) << "\n"
            << readAll (current);
        out.close();
        ::setenv ("SSL_CERT_FILE", bundle.c_str(), 1);
    }

private:
    std::string bundle;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    icetest::testPki();
    ::testing::AddGlobalTestEnvironment (new BothCas);
    const int result = RUN_ALL_TESTS();
    icetest::removeTestPki();
    return result;
}
