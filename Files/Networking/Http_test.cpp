// HTTP requests against a server of the test's own on 127.0.0.1: results, progress, the worker
// limit, failures, request bodies and buffers, and malformed answers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Files/Base/ErrorReport.h"
#include "Files/Networking/Function_Http.h"
#include "Files/Networking/Http.h"
#include "Files/Networking/NetworkTesting.h"
#include "Platform/Thread.h"
#include "host/fs/HostFiles.h"
#include "host/testing/TestProcess.h"
#include "host/testing/TestSeams.h"
#include "tests/net/HttpTestServer.h"

namespace {

class Http : public NetworkWorld {
protected:
    void SetUp() override {
        NetworkWorld::SetUp();
        CObject* object = Declare(1, "obj_http");
        object->AddEvent(EVENT_OTHER, kHttpEvent, 1);
        Complete();
        Place(1);
        BodyOf(1) = [this](CInstance* self, CInstance*) {
            Record(self);
            SeenNetEvent& last = events.back();
            // The header map lives only while the event runs.
            if (CDS_Map* headers = DsMap_Find(int32_t(last.Number("response_headers")))) {
                headers->ForEach([&](const DsMapEntry& entry) {
                    headerMaps[int(last.Number("id"))][ScriptValue_GetCString(&entry.key)] =
                        ScriptValue_GetCString(&entry.value);
                });
            }
        };
        Http_InstallServices();
    }
    void TearDown() override {
        // Answers held back go out, so that no worker waits on them while the requests are dropped.
        server.Release();
        NetworkWorld::TearDown();
    }
    static double HttpCall(const char* name, std::initializer_list<Arg> values) {
        std::vector<ScriptValue> args;
        for (const Arg& value : values) {
            ScriptValue v;
            if (const double* number = std::get_if<double>(&value)) {
                v = ScriptValue::Real(*number);
            } else {
                ScriptValue_SetString(&v, std::get<std::string>(value).c_str());
            }
            args.push_back(v);
        }
        ScriptValue result;
        for (const BuiltinRow& row : Http_Builtins)
            if (std::string(row.name) == name) row.function(result, nullptr, nullptr, int(args.size()), args.data());
        for (ScriptValue& v : args) ScriptValue_Free(&v);
        return result.real;
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server.port) + path; }
    // Runs asynchronous phases until the request's final event (bounded).
    bool Finish(double id) {
        return WaitUntil([&] { return Final(id) != nullptr; }, [] { Async_ProcessRequests(); }, 20000);
    }
    const SeenNetEvent* Final(double id) const {
        for (const SeenNetEvent& e : events)
            if (e.Number("id") == id && e.Number("status") != 1 && e.keys.count("http_status")) return &e;
        return nullptr;
    }
    int FinalCount(double id) const {
        int n = 0;
        for (const SeenNetEvent& e : events) n += e.Number("id") == id && e.keys.count("http_status");
        return n;
    }
    TestHttpServer server;
    std::map<int, std::map<std::string, std::string>> headerMaps;
};

TEST_F(Http, AnAddressWithoutTheWebPrefixMakesNoRequest) {
    EXPECT_EQ(HttpCall("http_get", {std::string("ftp://x")}), -1);
    EXPECT_EQ(HttpCall("http_get", {std::string("HTTP://127.0.0.1/")}), -1);
    EXPECT_EQ(HttpCall("http_post_string", {std::string("file:///etc/passwd"), std::string("a")}), -1);
    EXPECT_EQ(Http_RunningWorkers(), 0);
    EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(Http, ABodyArrivesOnceWithItsStatusAndTheFirstOfARepeatedHeader) {
    server.Answer("/hello", {TestHttpServer::Response(200, {"X-Twice: first", "X-Twice: second"}, "hello body")});
    const double id = HttpCall("http_get", {Url("/hello")});
    EXPECT_EQ(id, 0);
    ASSERT_TRUE(Finish(id));
    for (int i = 0; i < 5; ++i) Async_ProcessRequests();
    EXPECT_EQ(FinalCount(id), 1);
    const SeenNetEvent& done = *Final(id);
    EXPECT_EQ(done.Number("status"), 0);
    EXPECT_EQ(done.Text("result"), "hello body");
    EXPECT_EQ(done.Number("http_status"), 200);
    EXPECT_EQ(done.Text("url"), Url("/hello"));
    EXPECT_EQ(headerMaps[0]["X-Twice"], "first");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].headers.find("User-Agent: Zandrel HTTP"), std::string::npos);
    EXPECT_EQ(DsMap_Find(int32_t(done.Number("response_headers"))), nullptr);
}

TEST_F(Http, ASlowLargeBodyReportsGrowingProgressEveryFrame) {
    const std::string body(4 * 1024 * 1024, 'z');
    server.Answer("/slow", {TestHttpServer::Response(200, {}, body), 64 * 1024});
    const double id = HttpCall("http_get", {Url("/slow")});
    ASSERT_TRUE(Finish(id));
    std::vector<double> sizes;
    for (const SeenNetEvent& e : events)
        if (e.Number("status") == 1) {
            sizes.push_back(e.Number("sizeDownloaded"));
            EXPECT_EQ(e.Number("contentLength"), double(body.size()));
        }
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    EXPECT_LT(sizes.front(), sizes.back());
    EXPECT_EQ(Final(id)->Text("result").size(), body.size());
}

// The pool grows to what is asked up to its bound; the request past it waits with status 9 until
// a worker is free, and then completes.
TEST_F(Http, TheRequestPastThePoolsBoundWaitsForAFreeWorkerAndCompletes) {
    server.Answer("/held", {TestHttpServer::Response(200, {}, "late"), 0, true});
    std::vector<double> ids;
    for (int i = 0; i <= kHttpMaxWorkers; ++i) ids.push_back(HttpCall("http_get", {Url("/held")}));
    EXPECT_EQ(Http_RunningWorkers(), kHttpMaxWorkers);
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == size_t(kHttpMaxWorkers); },
                          [] { Async_ProcessRequests(); }));
    EXPECT_EQ(server.Requests().size(), size_t(kHttpMaxWorkers));
    server.Release();
    for (double id : ids) ASSERT_TRUE(Finish(id)) << id;
    for (double id : ids) EXPECT_EQ(Final(id)->Text("result"), "late");
    EXPECT_EQ(server.Requests().size(), size_t(kHttpMaxWorkers) + 1);
}

// A request that waits for a worker past its own time limit completes as failed then, without
// being made: its wait counts toward its limit.
TEST_F(Http, ARequestWaitingPastItsLimitFailsWithoutBeingMade) {
    server.Answer("/held", {TestHttpServer::Response(200, {}, "late"), 0, true});
    std::vector<double> held;
    for (int i = 0; i < kHttpMaxWorkers; ++i) held.push_back(HttpCall("http_get", {Url("/held")}));
    g_HttpLimits.timeLimitSeconds = 1;  // the held ones keep the default limit
    const double waiting = HttpCall("http_get", {Url("/held")});
    ASSERT_TRUE(Finish(waiting));
    EXPECT_EQ(Final(waiting)->Number("status"), -1);
    EXPECT_NE(console.text.find("waited for a worker"), std::string::npos) << console.text;
    for (double id : held) EXPECT_EQ(Final(id), nullptr) << id;
    server.Release();
    for (double id : held) ASSERT_TRUE(Finish(id)) << id;
    EXPECT_EQ(server.Requests().size(), size_t(kHttpMaxWorkers));
}

TEST_F(Http, AClosedPortCompletesAsAFailureAndPrintsTheError) {
    int closedPort = 0;
    {
        TestTcpListener gone;
        closedPort = gone.port;
    }
    const double id = HttpCall("http_get", {"http://127.0.0.1:" + std::to_string(closedPort) + "/"});
    ASSERT_TRUE(Finish(id));
    EXPECT_EQ(Final(id)->Number("status"), -1);
    EXPECT_NE(console.text.find("HttpError:InternetConnect: "), std::string::npos) << console.text;
}

TEST_F(Http, ARequestSendsTheAnnouncedPartOfABufferAndABufferWithoutBodyReceivesTheAnswer) {
    server.Answer("/post", {TestHttpServer::Response(200, {}, "posted")});
    const int32_t headers = static_cast<int32_t>(DsMap_Create());
    DsMap_Find(headers)->AddKeyValue("Content-Length", 10, nullptr);
    DsMap_Find(headers)->AddKeyValue("X-Test", 0, "yes");
    const int32_t body = BufferWith("0123456789abcdefghij");
    const double sent = HttpCall("http_request", {Url("/post"), std::string("POST"), double(headers), double(body)});
    ASSERT_TRUE(Finish(sent));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "0123456789");
    EXPECT_NE(server.Requests()[0].headers.find("Content-Length: 10"), std::string::npos);
    EXPECT_NE(server.Requests()[0].headers.find("X-Test: yes"), std::string::npos);
    // An empty buffer receives the answer at its position.
    const int32_t target = g_NetworkServices.createBuffer(16, eBuffer_Grow, 1);
    const double received = HttpCall("http_request", {Url("/post"), std::string("GET"), -1.0, double(target)});
    ASSERT_TRUE(Finish(received));
    EXPECT_EQ(Final(received)->Number("result"), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g_NetworkServices.findBuffer(target)->m_pData), 6), "posted");
}

TEST_F(Http, ABufferDeletedDuringTheRequestIsNotTouched) {
    server.Answer("/late", {TestHttpServer::Response(200, {}, "late answer"), 0, true});
    const int32_t target = g_NetworkServices.createBuffer(4, eBuffer_Grow, 1);
    const double id = HttpCall("http_request", {Url("/late"), std::string("GET"), -1.0, double(target)});
    g_NetworkServices.freeBuffer(target);
    server.Release();
    ASSERT_TRUE(Finish(id));
    EXPECT_EQ(Final(id)->Number("result"), -1);
    // Not a string nor a buffer: the answer comes as a string.
    const double asText = HttpCall("http_request", {Url("/late"), std::string("GET"), -1.0, 999.0});
    ASSERT_TRUE(Finish(asText));
    EXPECT_EQ(Final(asText)->Text("result"), "late answer");
}

TEST_F(Http, MalformedAnswersCompleteAsFailures) {
    struct Case {
        const char* path;
        TestHttpAnswer answer;
    };
    const Case cases[] = {
        {"/no-status-line", {"Content-Length: 3\r\n\r\nabc"}},
        {"/negative-length", {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc"}},
        {"/huge-length", {"HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc"}},
        {"/broken-chunks", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"}},
        {"/cut-mid-body", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a little"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.Answer(c.path, c.answer);
        const double id = HttpCall("http_get", {Url(c.path)});
        ASSERT_TRUE(Finish(id));
        EXPECT_EQ(Final(id)->Number("status"), -1);
    }
    // A header line without a colon is left out of the map; the answer itself stands.
    server.Answer("/odd-header", {"HTTP/1.1 200 OK\r\nNoColonHere\r\nX-Fine: 1\r\nContent-Length: 2\r\n\r\nok"});
    const double id = HttpCall("http_get", {Url("/odd-header")});
    ASSERT_TRUE(Finish(id));
    EXPECT_EQ(headerMaps[int(id)].count("NoColonHere"), 0u);
}

TEST_F(Http, ARequestWhoseWorkerCannotStartStillCompletesAsAFailure) {
    Http_SetThreadStarter([](Thread* thread, int32_t) {
        thread->lastError = 11;
        return false;
    });
    const double id = HttpCall("http_get", {Url("/never")});
    EXPECT_GE(id, 0);
    Async_ProcessRequests();
    ASSERT_NE(Final(id), nullptr);
    EXPECT_EQ(Final(id)->Number("status"), -1);
    EXPECT_EQ(Final(id)->Number("http_status"), 0);
    EXPECT_TRUE(server.Requests().empty());
}

struct ImageSeen {
    int calls = 0;
    int freed = 0;
    int status = 0;
    std::string bytes;
};

TEST_F(Http, ImagesFromAnAddressArriveThroughTheSameRequests) {
    server.Answer("/image.png", {TestHttpServer::Response(200, {}, "png bytes")});
    static ImageSeen seen;
    seen = ImageSeen{};
    auto done = [](const SpriteDownloadResult& result, void*, int* map) {
        ++seen.calls;
        seen.status = result.httpStatus;
        seen.bytes.assign(reinterpret_cast<const char*>(result.bytes), size_t(result.size));
        *map = -1;
        return 60;
    };
    auto freed = [](void*) { ++seen.freed; };
    ASSERT_TRUE(g_SpriteHost.httpGet(Url("/image.png").c_str(), 0, done, freed, nullptr));
    ASSERT_TRUE(WaitUntil([] { return seen.calls == 1; }, [] { Async_ProcessRequests(); }));
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.bytes, "png bytes");
    EXPECT_EQ(seen.freed, 1);
}

// An answer larger than the body cap fails the request, whether its length was announced or it
// just kept coming; one of exactly the cap's size arrives whole.
TEST_F(Http, AnswersPastTheBodyCapFailWithALine) {
    g_HttpLimits.bodyCap = 1000;
    const std::string fits(1000, 'f'), over(5000, 'o');
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 10; ++i) chunked += "1f4\r\n" + std::string(500, 'c') + "\r\n";
    chunked += "0\r\n\r\n";
    server.Answer("/fits", {TestHttpServer::Response(200, {}, fits)});
    server.Answer("/announced", {TestHttpServer::Response(200, {}, over)});
    server.Answer("/streamed", {chunked});

    const double fine = HttpCall("http_get", {Url("/fits")});
    ASSERT_TRUE(Finish(fine));
    EXPECT_EQ(Final(fine)->Text("result"), fits);
    for (const char* path : {"/announced", "/streamed"}) {
        SCOPED_TRACE(path);
        console.text.clear();
        const double id = HttpCall("http_get", {Url(path)});
        ASSERT_TRUE(Finish(id));
        EXPECT_EQ(Final(id)->Number("status"), -1);
        EXPECT_NE(console.text.find("HttpError:InternetReadFile: the answer is larger than 1000 bytes"),
                  std::string::npos)
            << console.text;
    }
}

// Bodies without an announced length are kept in pieces and joined once whole: one of several
// pieces arrives byte for byte, as a string and into a buffer.
TEST_F(Http, ABodyOfUnknownLengthArrivesWhole) {
    std::string body;
    for (int i = 0; body.size() < 3 * 1024 * 1024 + 1000; ++i) body += std::to_string(i) + ",";
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 100000) {
        const std::string piece = body.substr(at, 100000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    server.Answer("/chunked", {chunked});
    const double asText = HttpCall("http_get", {Url("/chunked")});
    const int32_t target = g_NetworkServices.createBuffer(1, eBuffer_Grow, 1);
    const double intoBuffer = HttpCall("http_request", {Url("/chunked"), std::string("GET"), -1.0, double(target)});
    ASSERT_TRUE(Finish(asText));
    ASSERT_TRUE(Finish(intoBuffer));
    EXPECT_EQ(Final(asText)->Number("status"), 0);
    EXPECT_TRUE(Final(asText)->Text("result") == body);
    EXPECT_EQ(Final(intoBuffer)->Number("sizeDownloaded"), double(body.size()));
    const IBuffer* buffer = g_NetworkServices.findBuffer(target);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer->m_pData), body.size()) == body);
}

// A request that fails hands the script nothing of what arrived before it failed, as a string or
// into a buffer: an answer that passes the body cap as it streams, one cut off part-way and one
// that stalls part-way (given up only once curl's measured speed falls, some seconds on).
TEST_F(Http, AFailedRequestCarriesNoBody) {
    g_HttpLimits.bodyCap = 1000;
    g_HttpLimits.stallSeconds = 1;
    std::string streamed = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 10; ++i) streamed += "1f4\r\n" + std::string(500, 'c') + "\r\n";
    streamed += "0\r\n\r\n";
    const std::string part = "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + std::string(600, 's');
    TestHttpAnswer stalling{part + std::string(300, 's')};
    stalling.stallAt = part.size();
    server.Answer("/streamed", {streamed});
    server.Answer("/cut", {part});
    server.Answer("/stalled", stalling);
    struct Request {
        const char* path;
        double asText, intoBuffer;
        int32_t buffer;
    };
    std::vector<Request> requests;
    for (const char* path : {"/streamed", "/cut", "/stalled"}) {
        Request r{path, HttpCall("http_get", {Url(path)}), -1, g_NetworkServices.createBuffer(16, eBuffer_Grow, 1)};
        r.intoBuffer = HttpCall("http_request", {Url(path), std::string("GET"), -1.0, double(r.buffer)});
        requests.push_back(r);
    }
    for (const Request& r : requests) {
        SCOPED_TRACE(r.path);
        ASSERT_TRUE(Finish(r.asText));
        ASSERT_TRUE(Finish(r.intoBuffer));
        EXPECT_EQ(Final(r.asText)->Number("status"), -1);
        EXPECT_EQ(Final(r.asText)->Text("result"), "");
        EXPECT_EQ(Final(r.intoBuffer)->Number("status"), -1);
        EXPECT_EQ(Final(r.intoBuffer)->Number("result"), 0);  // the buffer's position, unmoved
        EXPECT_EQ(Final(r.intoBuffer)->Number("sizeDownloaded"), 0);
        const IBuffer* buffer = g_NetworkServices.findBuffer(r.buffer);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->m_pData), 16), std::string(16, '\0'));
    }
}

// A server that accepts and then says nothing: the transfer is given up once it has stalled.
TEST_F(Http, ASilentServerIsGivenUpAfterTheStallTime) {
    g_HttpLimits.stallSeconds = 1;
    server.Answer("/silent", {TestHttpServer::Response(200, {}, "never"), 0, true});
    const double id = HttpCall("http_get", {Url("/silent")});
    ASSERT_TRUE(Finish(id));
    EXPECT_EQ(Final(id)->Number("status"), -1);
    EXPECT_NE(console.text.find("HttpError:"), std::string::npos) << console.text;
}

// Servers that trickle their answers faster than the stall rule notices hold every worker: the time
// limit ends each of them as a failure, and the requests waiting behind them run. The waiting ones
// keep the default limit: with the trickling ones' limit they would run out in the same instant as
// the workers they wait for, and whether they ran would depend on the machine's load.
TEST_F(Http, TricklingServersEndAtTheTimeLimitAndTheWaitingRequestsRun) {
    g_HttpLimits.timeLimitSeconds = 1;
    server.Answer("/trickle", {TestHttpServer::Response(200, {}, std::string(20000, 't')), 1});
    server.Answer("/quick", {TestHttpServer::Response(200, {}, "quick")});
    std::vector<double> slow, quick;
    for (int i = 0; i < kHttpMaxWorkers; ++i) slow.push_back(HttpCall("http_get", {Url("/trickle")}));
    g_HttpLimits.timeLimitSeconds = kHttpTimeLimitDefaultSeconds;
    for (int i = 0; i < 3; ++i) quick.push_back(HttpCall("http_get", {Url("/quick")}));
    for (double id : quick) {
        ASSERT_TRUE(Finish(id));
        EXPECT_EQ(Final(id)->Number("status"), 0);
        EXPECT_EQ(Final(id)->Text("result"), "quick");
    }
    for (double id : slow) {
        ASSERT_TRUE(Finish(id));
        EXPECT_EQ(Final(id)->Number("status"), -1);
        EXPECT_EQ(Final(id)->Text("result"), "");
    }
    EXPECT_NE(console.text.find("HttpError:InternetConnect: Timeout was reached"), std::string::npos) << console.text;
    EXPECT_EQ(console.text.find("waited for a worker"), std::string::npos) << console.text;
}

// The end of the program gives up the requests still running instead of waiting for their servers.
TEST_F(Http, ShutdownGivesUpRunningRequestsAtOnce) {
    std::string part = "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + std::string(600, 's');
    TestHttpAnswer stalling{part + std::string(300, 's')};
    stalling.stallAt = part.size();
    server.Answer("/held", {TestHttpServer::Response(200, {}, "never"), 0, true});
    server.Answer("/stalled", stalling);
    HttpCall("http_get", {Url("/held")});
    HttpCall("http_get", {Url("/stalled")});
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 2; }, [] { Async_ProcessRequests(); }));
    // Should the workers not give up, the server lets go after a while, so that the case ends.
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::thread valve([&] {
        std::unique_lock<std::mutex> hold(mutex);
        over.wait_for(hold, std::chrono::seconds(10), [&] { return done; });
        server.Release();
    });
    const auto start = std::chrono::steady_clock::now();
    Http_Shutdown();
    {
        std::lock_guard<std::mutex> hold(mutex);
        done = true;
    }
    over.notify_all();
    valve.join();
    // Each worker looks at the flag every twentieth of a second; the bound leaves room for a busy machine.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_EQ(Http_RunningWorkers(), 2);  // collected by the next asynchronous phase, as failures
    ASSERT_TRUE(WaitUntil([&] { return Http_RunningWorkers() == 0; }, [] { Async_ProcessRequests(); }));
}

// HTTPS on loopback: an authority and certificates made here with the openssl tool, and its
// s_server serving a file. The authority reaches the runner through RUNNER_TEST_HTTPS_CA.
class Https : public Http {
protected:
    void SetUp() override {
        Http::SetUp();
        folder = HostFs_MakeUniqueFolder("/tmp/https-test-");
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Test Authority"}));
        ASSERT_TRUE(Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                             "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}));
        std::ofstream(folder + "/names.cnf") << "subjectAltName=IP:127.0.0.1\n";
        ASSERT_TRUE(Openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "names.cnf"}));
        ASSERT_TRUE(Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                             "-addext", "subjectAltName=IP:127.0.0.1"}));
        std::ofstream(folder + "/hello.txt") << "over tls";
        setenv("RUNNER_TEST_HTTPS_CA", (folder + "/ca.pem").c_str(), 1);
        HostTestSeams_Reload();
    }
    void TearDown() override {
        StopServer();
        unsetenv("RUNNER_TEST_HTTPS_CA");
        HostTestSeams_Reload();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        Http::TearDown();
    }
    bool Openssl(std::vector<std::string> arguments) {
        HostChildRun run;
        run.arguments = {"openssl"};
        run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
        run.environment = HostTest_Environment();
        run.folder = folder;
        run.outputFile = folder + "/openssl.log";
        run.searchPath = true;
        run.timeoutSeconds = 60;
        const HostChildResult result = HostTest_RunChild(run);
        return result.exited && result.exitCode == 0;
    }
    // s_server with the certificate and key given. It needs two connections, the probe that shows
    // it listens and the request, but takes a few more: on a loaded machine a stray connection from
    // another test's peer may land on the port first, and the request must still find it listening.
    // StopServer connects until it has taken them all and ended.
    static constexpr int kServerConnections = 8;
    void StartServer(const std::string& certificate, const std::string& key) {
        {
            TestTcpListener free;
            serverPort = free.port;
        }
        serverDone = false;
        serverThread = std::thread([this, certificate, key] {
            HostChildRun run;
            run.arguments = {"openssl",
                             "s_server",
                             "-accept",
                             "127.0.0.1:" + std::to_string(serverPort),
                             "-cert",
                             certificate,
                             "-key",
                             key,
                             "-WWW",
                             "-naccept",
                             std::to_string(kServerConnections),
                             "-quiet"};
            run.environment = HostTest_Environment();
            run.folder = folder;
            run.outputFile = folder + "/server.log";
            run.searchPath = true;
            run.ownGroup = true;
            run.timeoutSeconds = 60;
            HostTest_RunChild(run);
            serverDone = true;
        });
        ASSERT_TRUE(Probe());
    }
    bool Probe() {
        return WaitUntil(
            [this] {
                TestTcpClient probe;
                return probe.Connect(serverPort);
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, 20000);
    }
    // Connections until the server has taken its count and ended.
    void StopServer() {
        if (!serverThread.joinable()) return;
        WaitUntil([this] { return serverDone.load(); },
                  [this] {
                      TestTcpClient nudge;
                      nudge.Connect(serverPort);
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  },
                  20000);
        serverThread.join();
    }
    std::string HttpsUrl(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(serverPort) + path;
    }
    std::string folder;
    int serverPort = 0;
    std::thread serverThread;
    std::atomic<bool> serverDone{false};
};

TEST_F(Https, APeerCertifiedByTheTrustedAuthorityAnswers) {
    StartServer("server.pem", "server.key");
    const double id = HttpCall("http_get", {HttpsUrl("/hello.txt")});
    ASSERT_TRUE(Finish(id));
    EXPECT_EQ(Final(id)->Number("status"), 0) << console.text;
    EXPECT_EQ(Final(id)->Text("result"), "over tls");
}

TEST_F(Https, ASelfSignedPeerIsRefused) {
    StartServer("self.pem", "self.key");
    const double id = HttpCall("http_get", {HttpsUrl("/hello.txt")});
    ASSERT_TRUE(Finish(id));
    EXPECT_EQ(Final(id)->Number("status"), -1);
    EXPECT_NE(console.text.find("HttpError:"), std::string::npos) << console.text;
}

}  // namespace
