// HTTPTransfer against servers of the test's own on 127.0.0.1.

#include <gtest/gtest.h>

#include <string>

#include "app/http/HTTPTransfer.h"
#include "platform/TcpSocket.h"
#include "tests/app/http/LocalHttpServer.h"

namespace {

using velmtest::OneShotServer;

// One canned server answer with the result and body the transfer should end with; a null content
// means the body of 1000 'z' bytes that the close-delimited case sends.
struct ServedCase {
    const char* why;
    std::string response;
    int result;
    const char* content;
};

// Each case has the server hold its answer once the request is read, so the result can be checked
// as still not completed before the answer is released and the transfer waited for.
TEST(HTTPTransferTest, ResultsAndBodiesFromALocalServer) {
    // clang-format off
    const ServedCase kCases[] = {
            {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world", 0, "hello world"},
            {"chunked",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", 0,
             "hello world"},
            {"close delimited", "HTTP/1.0 200 OK\r\n\r\n" + std::string(1000, 'z'), 0, nullptr},
            {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", 3, ""},
            {"moved", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://elsewhere/\r\nContent-Length: 4\r\n\r\nmove", 4,
             ""},
    };
    // clang-format on
    for (const ServedCase& c : kCases) {
        SCOPED_TRACE(c.why);
        // Pieces of 7 bytes split even the headers over several sends, so the transfer has to put
        // the answer together from partial reads.
        OneShotServer server(c.response, 7, OneShotServer::kHoldAnswer);
        ASSERT_TRUE(server.Listening());
        Velm::HTTPTransfer transfer;
        // The server reads until the blank line plus Content-Length bytes, so this request is
        // complete to it only once "body" has arrived as well.
        const std::string request = "GET /path HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nbody";
        transfer.SendRequestString(server.Url(), request);
        // The request is in, the answer held back: the transfer waits for it.
        ASSERT_TRUE(server.WaitFor(OneShotServer::Step::RequestRead));
        EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_COMPLETED);
        server.Release();
        transfer.WaitFor();
        EXPECT_EQ(transfer.GetResult(), c.result);
        // The close-delimited case has no length to compare against, so its expected body is built
        // here as the same 1000 'z' bytes.
        EXPECT_EQ(transfer.GetContent(), c.content ? std::string(c.content) : std::string(1000, 'z'));
        // Request joins the server thread, so the comparison sees everything the server received.
        EXPECT_EQ(server.Request(), request);
    }
}

TEST(HTTPTransferTest, RefusedPortFailsToConnect) {
    int port = 0;
    // The port was listened on and closed again, so nothing accepts there and the connection is
    // refused.
    ASSERT_TRUE(velmtest::ClosedPort(port));
    Velm::HTTPTransfer transfer;
    transfer.SendRequestString("127.0.0.1:" + std::to_string(port), "GET / HTTP/1.0\r\n\r\n");
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_CONNECT_FAIL);
}

// The server answers the status line and part of the body, then nothing more for as long as
// the connection stays open: only the abort can end the transfer.
TEST(HTTPTransferTest, AbortEndsAStalledTransfer) {
    // The header promises 100 bytes, but only the 7 of "partial" follow, and at 64-byte pieces the
    // whole answer goes in one send.
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", 64, OneShotServer::kStayOpen);
    ASSERT_TRUE(server.Listening());
    Velm::HTTPTransfer transfer;
    transfer.SendRequestString(server.Url(), "GET /path HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(server.WaitFor(OneShotServer::Step::Answered));
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_COMPLETED);

    transfer.Abort();
    // The result is polled until it leaves not completed, rather than read once right after the
    // abort.
    EXPECT_TRUE(velmtest::WaitUntil(
            [&transfer] { return transfer.GetResult() != Velm::HTTPTransfer::RESULT_NOT_COMPLETED; }));
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_ABORTED);
}

TEST(HTTPTransferTest, DestroyingARunningTransferStopsItsWorker) {
    // Only the status line is sent and no blank line follows, so the worker never sees the end of
    // the headers.
    OneShotServer server("HTTP/1.1 200 OK\r\n", 64, OneShotServer::kStayOpen);
    ASSERT_TRUE(server.Listening());
    {
        Velm::HTTPTransfer transfer;
        transfer.SendRequestString(server.Url(), "GET /path HTTP/1.1\r\n\r\n");
        // The worker now waits for the rest of a response that does not come.
        ASSERT_TRUE(server.WaitFor(OneShotServer::Step::Answered));
        EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_COMPLETED);
    }
}

TEST(HTTPTransferTest, UrlSplitAndIds) {
    struct Case {
        const char* url;
        const char* proto;
        const char* host;
        int port;
        const char* path;
    };
    const Case kCases[] = {
            {"example.org", "", "example.org", 80, "/"},
            {"example.org:8080", "", "example.org", 8080, "/"},
            {"http://example.org/a/b?c", "http", "example.org", 80, "/a/b?c"},
            {"https://example.org:443/", "https", "example.org", 443, "/"},
            {"example.org:bad/x", "", "example.org", 0, "/x"},
    };
    Velm::HTTPTransfer transfer;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.url);
        const int before = transfer.GetTransferId();
        // A port that is not a number gives 0, a missing scheme gives an empty proto, and a
        // missing port gives 80.
        transfer.PrepareTransfer(c.url);
        EXPECT_EQ(transfer.GetProto(), c.proto);
        EXPECT_EQ(transfer.GetHost(), c.host);
        EXPECT_EQ(transfer.GetPort(), c.port);
        EXPECT_EQ(transfer.GetPath(), c.path);
        EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_COMPLETED);
        // One id for the reset and one for the preparation (no other transfer runs here).
        EXPECT_EQ(transfer.GetTransferId(), before + 2);
    }
    // Reset takes the result from not completed back to not started.
    transfer.Reset();
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_STARTED);
}

}  // namespace
