// Two library handles, a customer and a helper, on the scripted service of
// fake_service.py acting as the help service, with coturn on 127.0.0.1 as the relay:
// the code, the request, acceptance, the relayed descriptions, the picture on the
// helper's side, a dropped connection that comes back, the end on both sides, and a
// mirror session over host candidates.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/help/Peer.h"
#include "tests/net/FakeService.h"
#include "tests/net/help/HelpFakes.h"
#include "tests/net/ice/CoturnServer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using tamzo::orvixlink::fake::FakeService;
using namespace tamzo::orvixlink;

namespace
{
int giveToken (void*, char* buffer, int)
{
    std::memcpy (buffer, "tok", 3);
    return 3;
}

struct HandleFree
{
    void operator() (orvixlink* h) const { orvixlink_destroy (h); }
};

/** Real peers on loopback only, so that nothing leaves the machine. */
help::LinkFactory loopbackPeers()
{
    return [] (const help::LinkRequest& wanted, help::Link::Callbacks callbacks) -> std::shared_ptr<help::Link>
    {
        return std::make_shared<help::Peer> (wanted.offerer ? help::Peer::Role::offerer : help::Peer::Role::answerer,
                                             wanted.servers, std::move (callbacks), 0, 0, wanted.localOnly,
                                             help::Peer::Interfaces::loopback);
    };
}

struct Side
{
    Side (const std::string& address, int roles)
    {
        orvixlink_config c;
        std::memset (&c, 0, sizeof (c));
        c.size = sizeof (c);
        c.token = giveToken;
        c.serviceAddress = address.c_str();
        c.helpRoles = roles;
        h.reset (orvixlink_create (&c));
        h->help->linksForTesting = loopbackPeers();
    }

    bool signedIn()
    {
        return helptest::waitFor ([&]
                                  {
                                      orvixlink_event e;
                                      while (orvixlink_next_event (h.get(), &e) == 1)
                                          if (e.kind == ORVIXLINK_SERVICE_STATE && e.number == 4)
                                              connected = true;
                                      return connected; },
                                  20.0);
    }

    orvixlink_help_status_record status()
    {
        orvixlink_help_status_record r;
        std::memset (&r, 0, sizeof (r));
        r.size = sizeof (r);
        orvixlink_help_status (h.get(), &r);
        orvixlink_event e;
        while (orvixlink_next_event (h.get(), &e) == 1)
        {
        }
        return r;
    }

    bool reaches (int combined, double seconds = 30.0)
    {
        return helptest::waitFor ([&]
                                  { return status().state == combined; },
                                  seconds);
    }

    std::unique_ptr<orvixlink, HandleFree> h;
    bool connected = false;
};

/** A 160 x 100 picture with smooth colours. */
std::vector<uint8_t> scene (int w, int h)
{
    std::vector<uint8_t> p ((size_t) w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* px = &p[((size_t) y * w + x) * 4];
            px[0] = (uint8_t) (30 + x);
            px[1] = (uint8_t) (40 + 2 * y);
            px[2] = (uint8_t) (128 + 50 * std::sin (x / 11.0));
            px[3] = 255;
        }
    return p;
}

/** Sends the picture from the customer until the helper's view shows it within the JPEG
    bound of rung 2 (q85, 4:4:4). */
bool pictureArrives (Side& customer, Side& helper)
{
    const int w = 160, hgt = 100;
    const std::vector<uint8_t> pixels = scene (w, hgt);
    orvixlink_help_surface s;
    std::memset (&s, 0, sizeof (s));
    s.width = w;
    s.height = hgt;
    s.pixels = pixels.data();
    s.stride = w * 4;
    return helptest::waitFor ([&]
                              {
                                  if (orvixlink_help_can_send (customer.h.get()) == 1)
                                      orvixlink_help_send_frame (customer.h.get(), &s, 1, 100);
                                  orvixlink_help_view_record v;
                                  bool same = false;
                                  if (orvixlink_help_view (helper.h.get(), &v) >= 1 && v.windows[0].id == 0
                                      && v.windows[0].width == w && v.windows[0].height == hgt && v.windows[0].pixels != nullptr)
                                  {
                                      int worst = 0;
                                      for (size_t i = 0; i < pixels.size(); ++i)
                                          if ((i & 3) != 3)
                                              worst = std::max (worst, std::abs ((int) v.windows[0].pixels[i] - (int) pixels[i]));
                                      same = worst <= 40;
                                  }
                                  orvixlink_help_view_done (helper.h.get());
                                  return same; },
                              20.0);
}

json::Value iceList (const icetest::Coturn& turn)
{
    json::Value server = json::Value::makeObject();
    json::Value urls = json::Value::makeArray();
    urls.push ("turn:127.0.0.1:" + std::to_string (turn.port) + "?transport=udp");
    server["urls"] = std::move (urls);
    server["username"] = icetest::turnUser;
    server["credential"] = icetest::turnPassword;
    json::Value list = json::Value::makeArray();
    list.push (std::move (server));
    return list;
}
} // namespace

TEST (HelpEndToEnd, ACodeSessionThroughTheRelay)
{
    icetest::Coturn turn (false);
    ASSERT_TRUE (turn.ready);
    FakeService service;
    ASSERT_TRUE (service.running());
    json::Value relay = json::Value::makeObject();
    relay["do"] = "helpRelay";
    relay["code"] = "4412-0078";
    relay["ice"] = iceList (turn);
    relay["limit"] = 3600;
    service.command (relay);
    ASSERT_FALSE (service.waitEvent ("done").isNull());

    Side customer (service.url(), 1), helper (service.url(), 2);
    ASSERT_TRUE (customer.signedIn());
    ASSERT_TRUE (helper.signedIn());

    ASSERT_EQ (orvixlink_help_request (customer.h.get()), 1);
    ASSERT_TRUE (customer.reaches (2));
    EXPECT_EQ (std::string (customer.status().code), "4412-0078");
    ASSERT_EQ (orvixlink_help_join (helper.h.get(), " 4412-0078\n"), 1);
    ASSERT_TRUE (customer.reaches (3));
    EXPECT_EQ (std::string (customer.status().otherName), "Supporter");
    ASSERT_EQ (orvixlink_help_accept (customer.h.get()), 1);
    ASSERT_TRUE (customer.reaches (7, 25.0));
    ASSERT_TRUE (helper.reaches (7, 25.0));
    EXPECT_EQ (std::string (customer.status().extraText2), "relay");
    EXPECT_EQ (std::string (helper.status().otherName), "Customer");

    ASSERT_TRUE (pictureArrives (customer, helper));

    // A dropped connection comes back through a new offer; the connected time keeps counting.
    ASSERT_TRUE (helptest::waitFor ([&]
                                    { return customer.status().sinceStart >= 1; }));
    const int before = customer.status().sinceStart;
    customer.h->help->customerForTesting()->dropConnectionForTests();
    ASSERT_TRUE (customer.reaches (8, 10.0));
    ASSERT_TRUE (customer.reaches (7, 30.0));
    ASSERT_TRUE (helper.reaches (7, 30.0));
    EXPECT_GE (customer.status().sinceStart, before);
    ASSERT_TRUE (pictureArrives (customer, helper));

    ASSERT_EQ (orvixlink_help_end (customer.h.get()), 1);
    ASSERT_TRUE (customer.reaches (9));
    ASSERT_TRUE (helper.reaches (9));
    EXPECT_EQ (customer.status().endReason, 1);
    EXPECT_EQ (helper.status().endReason, 2);
}

TEST (HelpEndToEnd, AMirrorSessionOnTheLocalNetwork)
{
    FakeService service;
    ASSERT_TRUE (service.running());
    json::Value relay = json::Value::makeObject();
    relay["do"] = "helpRelay";
    relay["ice"] = json::Value::makeArray();
    service.command (relay);
    ASSERT_FALSE (service.waitEvent ("done").isNull());

    Side customer (service.url(), 1);
    ASSERT_TRUE (customer.signedIn());
    Side helper (service.url(), 2);
    ASSERT_TRUE (helper.signedIn());
    ASSERT_EQ (orvixlink_mirror_start (helper.h.get(), "desk-1"), 1);
    ASSERT_TRUE (customer.reaches (7, 25.0));
    ASSERT_TRUE (helper.reaches (7, 25.0));
    EXPECT_EQ (std::string (customer.status().extraText2), "lan");
    EXPECT_EQ (std::string (helper.status().extraText2), "lan");
    EXPECT_EQ (customer.status().extraFlag, 1);
    ASSERT_TRUE (pictureArrives (customer, helper));
}
