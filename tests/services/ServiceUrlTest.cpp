/*
 * Checks ServiceUrl::isPermitted against a table of addresses. Each row pairs a string with the
 * expected verdict, and the one parameterised test compares the two and prints the address on a
 * mismatch. The accepted rows are https in either letter case, and plain http to 127.x.x.x,
 * localhost or [::1].
 */
#include "services/ServiceUrl.h"

#include <gtest/gtest.h>

namespace
{
    struct UrlCase
    {
        const char* url;
        bool permitted;
    };

    class ServiceUrlTest : public ::testing::TestWithParam<UrlCase> {};

    TEST_P (ServiceUrlTest, OnlyHttpsOrLoopbackHttpIsPermitted)
    {
        EXPECT_EQ (ServiceUrl::isPermitted (GetParam().url), GetParam().permitted) << GetParam().url;
    }

    INSTANTIATE_TEST_SUITE_P (Addresses, ServiceUrlTest, ::testing::Values (
        UrlCase { "https://collect.example.net/mp/collect", true },
        UrlCase { "HTTPS://collect.example.net:8443/mp/collect?x=1", true },
        UrlCase { "http://127.0.0.1:8080/mp/collect", true },
        UrlCase { "http://127.255.3.9/plugins/zandrel/version.json", true },
        UrlCase { "http://localhost:9000/x", true },
        UrlCase { "http://[::1]:9000/x", true },
        UrlCase { "http://collect.example.net/mp/collect", false },
        UrlCase { "http://128.0.0.1/x", false },
        UrlCase { "http://127.0.0.1.example.net/x", false },
        UrlCase { "http://127.0.0.256/x", false },
        UrlCase { "http://localhost.example.net/x", false },
        UrlCase { "http://127.0.0.1@example.net/x", false },
        UrlCase { "https://user:pw@example.net/x", false },
        UrlCase { "http://127.0.0.1:80x/x", false },
        UrlCase { "http://[::2]:9000/x", false },
        UrlCase { "ftp://127.0.0.1/x", false },
        UrlCase { "file:///etc/passwd", false },
        UrlCase { "127.0.0.1/x", false },
        UrlCase { "https://", false },
        UrlCase { "https:///path", false },
        UrlCase { "https://example.net/a b", false },
        UrlCase { "https://example.net/\nHost: evil", false },
        UrlCase { "", false }));
}
