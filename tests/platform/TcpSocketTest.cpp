/*
 * Checks the plat TCP layer over loopback: resolving an address, a listener that accepts one
 * connection, data both ways, the non-blocking results kWouldBlock and Connect::InProgress, and a
 * connect to a port nobody listens on. Every wait is bounded by the hang limit, so a broken socket
 * fails the test instead of hanging it.
 */
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/WaitUntil.h"

namespace {

// The hang bound as the int milliseconds the socket calls take; 60000 fits with room to spare.
constexpr int kHangMs = static_cast<int>(velmtest::kHangLimitMs);

TEST(TcpSocketTest, ResolvesDottedAddressesAndLocalhost) {
    uint32_t address = 0;
    ASSERT_TRUE(plat::ResolveIPv4("127.0.0.1", &address));
    // The resolved address is read in memory order: first byte 127 and last byte 1 show it is kept
    // in network byte order.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&address);
    EXPECT_EQ(bytes[0], 127);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_FALSE(plat::ResolveIPv4("", &address));
}

TEST(TcpSocketTest, ConnectsSendsAndReceivesOnLoopback) {
    plat::TcpListener listener;
    ASSERT_TRUE(listener.Listen());
    uint32_t loopback = 0;
    ASSERT_TRUE(plat::ResolveIPv4("127.0.0.1", &loopback));

    plat::TcpSocket client;
    ASSERT_TRUE(client.Create());
    // On loopback a non-blocking connect may finish at once or report InProgress; both are
    // accepted, only Failed is not.
    const plat::TcpSocket::Connect state = client.ConnectTo(loopback, listener.Port());
    ASSERT_NE(state, plat::TcpSocket::Connect::Failed);
    plat::TcpSocket server;
    ASSERT_TRUE(listener.Accept(&server, kHangMs));
    // A connect still in progress has finished once the socket turns writable within the bound,
    // and ConnectSucceeded then confirms it.
    if (state == plat::TcpSocket::Connect::InProgress) {
        ASSERT_EQ(client.WaitFor(false, true, kHangMs), plat::TcpSocket::Wait::Ready);
        EXPECT_TRUE(client.ConnectSucceeded());
    }

    EXPECT_EQ(client.Send("ping", 4), 4);
    ASSERT_EQ(server.WaitFor(true, false, kHangMs), plat::TcpSocket::Wait::Ready);
    char buffer[16];
    EXPECT_EQ(server.Receive(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    // With the four bytes taken and nothing more sent, Receive reports kWouldBlock instead of
    // blocking or returning 0.
    EXPECT_EQ(server.Receive(buffer, sizeof buffer), plat::TcpSocket::kWouldBlock);

    // After the peer has gone, a send fails instead of raising SIGPIPE.
    server.Close();
    ASSERT_EQ(client.WaitFor(true, false, kHangMs), plat::TcpSocket::Wait::Ready);
    // A Receive of 0 is the peer's orderly close.
    EXPECT_EQ(client.Receive(buffer, sizeof buffer), 0);
    long result = 0;
    // The first sends after the close can still be accepted locally; up to ten tries leave time
    // for the -1 to appear, and the loop stops at the first failure.
    for (int i = 0; i < 10 && result >= 0; ++i) result = client.Send("data", 4);
    EXPECT_EQ(result, -1);
}

TEST(TcpSocketTest, RefusedConnectionIsReported) {
    int port = 0;
    {
        plat::TcpListener closed;
        ASSERT_TRUE(closed.Listen());
        // The listener closes at the end of the block, so the port is known and has no listener
        // left.
        port = closed.Port();
    }
    uint32_t loopback = 0;
    ASSERT_TRUE(plat::ResolveIPv4("127.0.0.1", &loopback));
    plat::TcpSocket client;
    ASSERT_TRUE(client.Create());
    const plat::TcpSocket::Connect state = client.ConnectTo(loopback, port);
    // A refusal may show at once as Failed, or later as a failed wait or a connect that did not
    // succeed.
    if (state == plat::TcpSocket::Connect::InProgress) {
        const plat::TcpSocket::Wait wait = client.WaitFor(false, true, kHangMs);
        EXPECT_TRUE(wait == plat::TcpSocket::Wait::Failed || !client.ConnectSucceeded());
    } else {
        EXPECT_EQ(state, plat::TcpSocket::Connect::Failed);
    }
}

}  // namespace
