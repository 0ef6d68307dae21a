// A small game played by the runner alone that leaves an HTTP request running when it ends: the
// runner gives the request up and ends, whatever the server does.
#include <gtest/gtest.h>

#include "tests/e2e/DataGame.h"
#include "tests/net/HttpTestServer.h"

namespace {

// The server holds its answer until after the run: a runner that waited for the request would be
// ended by the harness at its time-out instead of ending by itself.
TEST(NetworkGame, TheRunnerEndsWithoutWaitingForAnHttpRequestStillRunning) {
    TestHttpServer server;
    server.Answer("/held", {TestHttpServer::Response(200, {}, "never"), 0, true});
    e2e::RunOptions options;
    options.dataFile = e2e::fs::path(RUNNER_BUILD_DIR) / "e2e" / "http-exit.win";
    options.frameLimit = 30;
    options.timeoutSeconds = 20;
    options.extraEnvironment = {"E2E_HTTP_URL=http://127.0.0.1:" + std::to_string(server.port) + "/held"};
    const e2e::RunResult run =
        e2e::RunGame(e2e::fs::path(RUNNER_BUILD_DIR) / "bin" / "runner", options, e2e::CaseRunDir(), "HttpExitTest");
    server.Release();
    EXPECT_EQ(run.failure, "") << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("request made\n"), std::string::npos) << run.output;
}

}  // namespace
