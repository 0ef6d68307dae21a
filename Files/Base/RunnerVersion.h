#pragma once
// The runner's version: the start-up banner, the debug overlay and --version print it.

constexpr int kRunnerVersionMajor = 1;
constexpr int kRunnerVersionMinor = 0;
constexpr int kRunnerVersionBuild = 999;
constexpr int kRunnerRevision = 32908;
