// reads.h: timing reads of native model files, and the files that
// benchmarks of readers read.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// Reads the file with readfile_vorl2 once per iteration and times the reads
// alone: before (when given) runs untimed ahead of each read, and the model
// read is freed untimed. A read that yields nothing skips the benchmark
// with an error, unless refused_ok.
void time_native_reads(benchmark::State &state, const std::string &path,
                       void (*before)() = nullptr, bool refused_ok = false);

// The path of /tmp/vorl_bench_<pid>_<name>, written with the bytes that
// make() returns the first time the name is asked for; "" when it could not
// be written.
const std::string &bench_file(const std::string &name, const std::function<std::string()> &make);
