// syzygy-checksum: the Syzygy information dialog's checksum pass over the
// tables of a folder, beside the registry's one-thread verifier over the
// same files in the same run. Both start from the page cache: every file is
// read once before the timing. With --repeat both run that many times in
// turn and the fastest of each counts; CPU seconds are the process's over
// all its threads, which a busy machine disturbs less than the wall clock.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "book/syzygy/cityhash.h"
#include "book/syzygy/syzygytablebase.h"
#include "prefs/syzygy/syzygyinfothread.h"

namespace {

using checksumClock = std::chrono::steady_clock;

// The files the pass checks: each table's WDL and DTZ file in the folder.
std::vector<std::string> checkedFiles(const std::string& dir, long long& bytes)
{
    std::vector<std::string> files;
    bytes = 0;
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyInfoVec) {
        for (const char* suffix : {".rtbw", ".rtbz"}) {
            const std::string path = dir + "/" + info.name + suffix;
            struct stat st;
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            files.push_back(path);
            bytes += st.st_size;
        }
    }
    return files;
}

// A folder of the job's own under the temporary folder, removed with the
// object: links to the tables of a folder but one, which the job writes.
struct ScratchTables {
    std::string path;
    ~ScratchTables()
    {
        if (path.empty()) return;
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") ::unlink((path + "/" + name).c_str());
            }
            ::closedir(d);
        }
        ::rmdir(path.c_str());
    }
    bool make(const std::string& source, const std::string& written)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvg-syzygy-XXXXXX";
        if (!::mkdtemp(&pattern[0])) return false;
        path = pattern;
        DIR* d = ::opendir(source.c_str());
        if (!d) return false;
        char real[PATH_MAX];
        const std::string base = ::realpath(source.c_str(), real) ? std::string(real) : source;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            const bool table = name.size() > 5 && (name.compare(name.size() - 5, 5, ".rtbw") == 0 ||
                                                   name.compare(name.size() - 5, 5, ".rtbz") == 0);
            if (!table || name == written) continue;
            if (::symlink((base + "/" + name).c_str(), (path + "/" + name).c_str()) != 0) {
                ::closedir(d);
                return false;
            }
        }
        ::closedir(d);
        return true;
    }
};

// Reads every file once, so that both timings start from the page cache.
void warmUp(const std::vector<std::string>& files)
{
    std::vector<char> buffer(1 << 20);
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
        }
    }
}

// A table of `mib` MiB of pseudo-random bytes (not sparse, so reading it
// costs what a real table's does) with the trailer a real table carries:
// CityHashCrc128 over the CityHashCrc256 of each 16 MiB chunk.
bool writeSyntheticTable(const std::string& path, long long mib)
{
    constexpr size_t chunk = size_t(1) << 24;
    const unsigned long long length = (unsigned long long)mib << 20;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937_64 random(mib);
    std::vector<uint64_t> words(chunk / 8);
    std::vector<unsigned char> hashes;
    for (unsigned long long from = 0; from < length; from += chunk) {
        const size_t bytes = size_t(std::min<unsigned long long>(chunk, length - from));
        for (uint64_t& w : words) w = random();
        const char* data = reinterpret_cast<const char*>(words.data());
        out.write(data, std::streamsize(bytes));
        uint64_t hash[4];
        Tablebase::CityHashCrc256(data, bytes, hash);
        hashes.insert(hashes.end(), reinterpret_cast<unsigned char*>(hash), reinterpret_cast<unsigned char*>(hash) + 32);
    }
    uint64_t sum[2];
    Tablebase::CityHashCrc128(reinterpret_cast<const char*>(hashes.data()), hashes.size(), sum);
    out.write(reinterpret_cast<const char*>(sum), 16);  // little-endian words, as the files store them
    return bool(out);
}

double processCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The fastest of the runs, wall and CPU time.
struct Timing {
    double seconds = 1e300;
    double cpuSeconds = 1e300;

    template <typename Work>
    void time(Work work)
    {
        const double cpu0 = processCpuSeconds();
        const auto t0 = checksumClock::now();
        work();
        const auto t1 = checksumClock::now();
        seconds = std::min(seconds, std::chrono::duration<double>(t1 - t0).count());
        cpuSeconds = std::min(cpuSeconds, processCpuSeconds() - cpu0);
    }
};

double megabytesPerSecond(long long bytes, double seconds)
{
    return double(bytes) / 1e6 / std::max(seconds, 1e-9);
}

int runChecksum(const std::vector<std::string>& args)
{
    std::string dir;
    int threads = 1;
    int repeat = 1;
    long long syntheticMib = 0;
    qvgbench::Options options("syzygy-checksum");
    if (!options.text("--dir", dir).number("--threads", 1, 9999, threads)
             .number("--synthetic-mib", 1, 65536, syntheticMib)
             .number("--repeat", 1, 100, repeat).read(args))
        return 2;
    if (!options.given("--dir")) return options.refuse("--dir DIR is needed");
    if (!qvgbench::readableFolder(dir)) return options.refuse("not a readable folder: " + dir);
    // The synthetic table goes into a scratch folder of the job's own, beside
    // links to the folder's other tables: --dir is never written.
    ScratchTables scratch;
    if (syntheticMib > 0) {
        if (!scratch.make(dir, "KQvK.rtbw")) return options.refuse("cannot make a scratch folder for " + dir);
        if (!writeSyntheticTable(scratch.path + "/KQvK.rtbw", syntheticMib))
            return options.refuse("cannot write a synthetic table into " + scratch.path);
        dir = scratch.path;
    }

    Tablebase::SyzygyTablebase::tb_init(dir);
    long long bytes = 0;
    const std::vector<std::string> files = checkedFiles(dir, bytes);
    if (files.empty()) {
        std::cerr << "syzygy-checksum: no tables in " << dir << "\n";
        return 1;
    }
    warmUp(files);

    Timing pass, verify;
    int verifiedGood = 0;
    for (int run = 0; run < repeat; ++run) {
        pass.time([threads] {
            SyzygyInfoThread checksumPass(threads);
            checksumPass.running = true;
            checksumPass.run();
        });
        verify.time([&files, &verifiedGood] {
            verifiedGood = 0;
            for (const std::string& path : files) verifiedGood += Tablebase::syzygyVerifyFile(path) == 1;
        });
    }

    qvgbench::report("files", files.size());
    qvgbench::report("bytes", bytes);
    qvgbench::report("threads", threads);
    qvgbench::report("checked", SyzygyInfoThread::filesChecked.load());
    qvgbench::report("failed", SyzygyInfoThread::filesFailed.load());
    qvgbench::report("verify_good", verifiedGood);
    qvgbench::report("repeat", repeat);
    qvgbench::report("page_cache", "warm");
    qvgbench::report("seconds", pass.seconds);
    qvgbench::report("verify_seconds", verify.seconds);
    qvgbench::report("cpu_seconds", pass.cpuSeconds);
    qvgbench::report("verify_cpu_seconds", verify.cpuSeconds);
    qvgbench::report("mb_per_s", megabytesPerSecond(bytes, pass.seconds));
    qvgbench::report("verify_mb_per_s", megabytesPerSecond(bytes, verify.seconds));
    qvgbench::report("speedup", verify.seconds / std::max(pass.seconds, 1e-9));
    return 0;
}

qvgbench::Register checksumJob("syzygy-checksum",
                               "the Syzygy checksum pass beside the verifier --dir DIR [--threads N] [--synthetic-mib M] [--repeat R]", runChecksum);

}  // namespace
