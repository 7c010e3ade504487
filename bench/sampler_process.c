// SPDX-License-Identifier: GPL-3.0-or-later
// A prototype of a sampler process for docs/sampler-process.md: what it costs
// to read the machine's figures in a tiny process of its own, which wakes the
// window process only for a change someone can see or a count that matters.
// Not part of Zelk; bench/footprint.sh runs it beside the idle peers.
//
//   sampler_process [--interval SECONDS] [--armed] [--start-exit-sec SECONDS]
//                   [--start-exit-rate PERCENT] [--network-kbps KB] [--disk-kbps KB]
//
// Every tick it reads /proc/stat, /proc/net/dev and /proc/diskstats (kept
// open, read from the start with one pread each) and works out what the
// window's monitor works out: the busiest processor's share in percent, and
// the network and disk traffic in KB a second. It writes a line on standard
// output, the pipe to the window process, only when
//   - the figure changes while the window can be seen ("figure N");
//   - armed, what holds the count changes ("holding processor network ..."
//     or "idle");
//   - armed, the idle count reaches StartExitSec ("due").
// A file that cannot be read holds the count ("holding unreadable"): not
// knowing is never quiet. Standard input takes the window's word: "arm",
// "disarm", "hidden" (blanked, locked or not exposed: no figure lines) and
// "shown" (the figure line comes again at once). Otherwise the process sleeps
// on one timer and wakes once a tick.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <unistd.h>

enum { maxProcessors = 1024, maxDevices = 256, nameLength = 32, bufferSize = 1 << 16 };

struct Settings {
    double intervalSeconds;
    double startExitSeconds;
    double startExitRate;
    double networkKBps;
    double diskKBps;
};

struct ProcessorTimes {
    uint64_t busy[maxProcessors];
    uint64_t total[maxProcessors];
    int count;
};

struct Counters {
    struct ProcessorTimes processors;
    uint64_t networkBytes;
    uint64_t diskSectors;
    bool complete;
};

struct State {
    bool armed;
    bool shown;
    int figure;         // the last figure told, -1 for none
    char holding[128];  // the last holding line told, empty for none
    double idleSeconds; // armed: the idle seconds counted so far
    bool due;
};

static char buffer[bufferSize];

// The whole file from its start, NUL-terminated, or -1.
static ssize_t readWhole(int fd) {
    ssize_t length = pread(fd, buffer, sizeof buffer - 1, 0);
    if (length >= 0) {
        buffer[length] = '\0';
    }
    return length;
}

static bool readProcessors(int fd, struct ProcessorTimes *times) {
    if (readWhole(fd) < 0) {
        return false;
    }
    times->count = 0;
    for (char *line = buffer; line && *line;
         line = strchr(line, '\n') ? strchr(line, '\n') + 1 : NULL) {
        if (strncmp(line, "cpu", 3) != 0) {
            break; // the processor lines come first
        }
        if (line[3] == ' ' || times->count == maxProcessors) {
            continue; // the sum of all
        }
        uint64_t field[8] = {0};
        const char *values = strchr(line, ' ');
        if (!values ||
            sscanf(values, "%lu %lu %lu %lu %lu %lu %lu %lu", &field[0], &field[1], &field[2],
                   &field[3], &field[4], &field[5], &field[6], &field[7]) < 4) {
            return false;
        }
        // idle and iowait are rest; the others are work.
        const uint64_t rest = field[3] + field[4];
        uint64_t total = 0;
        for (int i = 0; i < 8; ++i) {
            total += field[i];
        }
        times->busy[times->count] = total - rest;
        times->total[times->count] = total;
        ++times->count;
    }
    return times->count > 0;
}

// Received and sent bytes of every interface but the loopback.
static bool readNetwork(int fd, uint64_t *bytes) {
    if (readWhole(fd) < 0) {
        return false;
    }
    *bytes = 0;
    for (char *line = buffer; line && *line;
         line = strchr(line, '\n') ? strchr(line, '\n') + 1 : NULL) {
        char *colon = strchr(line, ':');
        char *end = strchr(line, '\n');
        if (!colon || (end && colon > end)) {
            continue; // the headings
        }
        char *name = line;
        while (*name == ' ') {
            ++name;
        }
        if (strncmp(name, "lo:", 3) == 0) {
            continue;
        }
        uint64_t field[9];
        if (sscanf(colon + 1, "%lu %lu %lu %lu %lu %lu %lu %lu %lu", &field[0], &field[1],
                   &field[2], &field[3], &field[4], &field[5], &field[6], &field[7],
                   &field[8]) != 9) {
            return false;
        }
        *bytes += field[0] + field[8];
    }
    return true;
}

// A device whose name begins with another device's listed name is a part of
// it (sda1 of sda, nvme0n1p1 of nvme0n1): only whole disks count.
static bool isPart(char names[][nameLength], int count, int index) {
    for (int other = 0; other < count; ++other) {
        const size_t length = strlen(names[other]);
        if (other != index && strlen(names[index]) > length &&
            strncmp(names[index], names[other], length) == 0) {
            return true;
        }
    }
    return false;
}

static bool readDisks(int fd, uint64_t *sectors) {
    static char names[maxDevices][nameLength];
    static uint64_t sectorsWritten[maxDevices];
    static uint64_t sectorsRead[maxDevices];
    if (readWhole(fd) < 0) {
        return false;
    }
    int count = 0;
    for (char *line = buffer; line && *line && count < maxDevices;
         line = strchr(line, '\n') ? strchr(line, '\n') + 1 : NULL) {
        unsigned major = 0;
        unsigned minor = 0;
        uint64_t ignored = 0;
        if (sscanf(line, "%u %u %31s %lu %lu %lu %lu %lu %lu %lu", &major, &minor, names[count],
                   &ignored, &ignored, &sectorsRead[count], &ignored, &ignored, &ignored,
                   &sectorsWritten[count]) != 10) {
            continue;
        }
        if (strncmp(names[count], "loop", 4) != 0 && strncmp(names[count], "ram", 3) != 0) {
            ++count;
        }
    }
    *sectors = 0;
    for (int index = 0; index < count; ++index) {
        if (!isPart(names, count, index)) {
            *sectors += sectorsRead[index] + sectorsWritten[index];
        }
    }
    return true;
}

static void readCounters(const int fds[3], struct Counters *counters) {
    counters->complete = readProcessors(fds[0], &counters->processors) &
                         readNetwork(fds[1], &counters->networkBytes) &
                         readDisks(fds[2], &counters->diskSectors);
}

// The busiest processor's share since the last tick, in percent rounded.
static int busiestPercent(const struct ProcessorTimes *before, const struct ProcessorTimes *now) {
    double busiest = 0;
    const int count = before->count < now->count ? before->count : now->count;
    for (int i = 0; i < count; ++i) {
        const uint64_t total = now->total[i] - before->total[i];
        if (total > 0 && now->total[i] >= before->total[i] && now->busy[i] >= before->busy[i]) {
            const double share = (double)(now->busy[i] - before->busy[i]) / (double)total;
            busiest = share > busiest ? share : busiest;
        }
    }
    return (int)(100.0 * busiest + 0.5);
}

static void tell(const char *line) {
    const size_t length = strlen(line);
    // The window process reads the pipe; a window gone ends the sampler.
    if (write(STDOUT_FILENO, line, length) != (ssize_t)length && errno == EPIPE) {
        exit(0);
    }
}

static void tick(const struct Settings *settings, const struct Counters *before,
                 const struct Counters *now, struct State *state) {
    char line[160];
    const bool known = before->complete && now->complete;
    const int figure = known ? busiestPercent(&before->processors, &now->processors) : -1;
    if (state->shown && figure != state->figure) {
        snprintf(line, sizeof line, "figure %d\n", figure);
        tell(line);
    }
    state->figure = state->shown ? figure : state->figure;
    if (!state->armed) {
        return;
    }
    char holding[128] = "";
    if (!known) {
        strcpy(holding, " unreadable");
    } else {
        const double bytesPerKB = 1000.0 * settings->intervalSeconds;
        if (figure > settings->startExitRate) {
            strcat(holding, " processor");
        }
        if ((double)(now->networkBytes - before->networkBytes) / bytesPerKB >
            settings->networkKBps) {
            strcat(holding, " network");
        }
        if ((double)(now->diskSectors - before->diskSectors) * 512.0 / bytesPerKB >
            settings->diskKBps) {
            strcat(holding, " disk");
        }
    }
    if (strcmp(holding, state->holding) != 0) {
        if (holding[0]) {
            snprintf(line, sizeof line, "holding%s\n", holding);
        } else {
            strcpy(line, "idle\n");
        }
        tell(line);
        strcpy(state->holding, holding);
    }
    state->idleSeconds = holding[0] ? 0 : state->idleSeconds + settings->intervalSeconds;
    if (!state->due && state->idleSeconds >= settings->startExitSeconds) {
        state->due = true;
        tell("due\n");
    }
}

static void obey(const char *word, struct State *state) {
    if (strcmp(word, "arm") == 0) {
        state->armed = true;
        state->idleSeconds = 0;
        state->due = false;
        state->holding[0] = '\0';
    } else if (strcmp(word, "disarm") == 0) {
        state->armed = false;
    } else if (strcmp(word, "hidden") == 0) {
        state->shown = false;
    } else if (strcmp(word, "shown") == 0) {
        state->shown = true;
        state->figure = -2; // tell the figure again at the next tick
    }
}

// Reads what the window said; false once it has closed its end.
static bool listen(struct State *state) {
    static char pending[256];
    static size_t used;
    const ssize_t length = read(STDIN_FILENO, pending + used, sizeof pending - 1 - used);
    if (length <= 0) {
        return length < 0 && errno == EINTR;
    }
    used += (size_t)length;
    pending[used] = '\0';
    char *end;
    while ((end = strchr(pending, '\n')) != NULL) {
        *end = '\0';
        obey(pending, state);
        used -= (size_t)(end + 1 - pending);
        memmove(pending, end + 1, used + 1);
    }
    if (used == sizeof pending - 1) {
        used = 0; // a line too long for any word: dropped
    }
    return true;
}

static double numberAfter(int argc, char **argv, int *index) {
    if (*index + 1 >= argc) {
        fprintf(stderr, "sampler_process: %s needs a number\n", argv[*index]);
        exit(2);
    }
    char *end = NULL;
    const double value = strtod(argv[++*index], &end);
    if (*end != '\0' || value < 0) {
        fprintf(stderr, "sampler_process: %s is no number for %s\n", argv[*index],
                argv[*index - 1]);
        exit(2);
    }
    return value;
}

static void parseArguments(int argc, char **argv, struct Settings *settings, struct State *state) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--armed") == 0) {
            state->armed = true;
        } else if (strcmp(argv[i], "--interval") == 0) {
            settings->intervalSeconds = numberAfter(argc, argv, &i);
        } else if (strcmp(argv[i], "--start-exit-sec") == 0) {
            settings->startExitSeconds = numberAfter(argc, argv, &i);
        } else if (strcmp(argv[i], "--start-exit-rate") == 0) {
            settings->startExitRate = numberAfter(argc, argv, &i);
        } else if (strcmp(argv[i], "--network-kbps") == 0) {
            settings->networkKBps = numberAfter(argc, argv, &i);
        } else if (strcmp(argv[i], "--disk-kbps") == 0) {
            settings->diskKBps = numberAfter(argc, argv, &i);
        } else {
            fprintf(stderr, "sampler_process: unknown argument %s\n", argv[i]);
            exit(2);
        }
    }
    if (settings->intervalSeconds < 0.1) {
        fprintf(stderr, "sampler_process: the interval is at least 0.1 seconds\n");
        exit(2);
    }
}

int main(int argc, char **argv) {
    struct Settings settings = {3, 10, 15, 50, 1000};
    struct State state = {false, true, -1, "", 0, false};
    parseArguments(argc, argv, &settings, &state);
    const int fds[3] = {open("/proc/stat", O_RDONLY | O_CLOEXEC),
                        open("/proc/net/dev", O_RDONLY | O_CLOEXEC),
                        open("/proc/diskstats", O_RDONLY | O_CLOEXEC)};
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const long intervalNs = (long)(settings.intervalSeconds * 1e9);
    const struct itimerspec every = {{intervalNs / 1000000000L, intervalNs % 1000000000L},
                                     {intervalNs / 1000000000L, intervalNs % 1000000000L}};
    if (timer < 0 || timerfd_settime(timer, 0, &every, NULL) != 0) {
        perror("sampler_process: timer");
        return 1;
    }
    static struct Counters counters[2];
    int now = 0;
    readCounters(fds, &counters[now]);
    struct pollfd waits[2] = {{timer, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t watched = 2;
    while (true) {
        if (poll(waits, watched, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            perror("sampler_process: poll");
            return 1;
        }
        if (watched == 2 && waits[1].revents) {
            watched = listen(&state) ? 2 : 1;
        }
        uint64_t expirations = 0;
        if ((waits[0].revents & POLLIN) &&
            read(timer, &expirations, sizeof expirations) == sizeof expirations) {
            readCounters(fds, &counters[1 - now]);
            tick(&settings, &counters[now], &counters[1 - now], &state);
            now = 1 - now;
        }
    }
}
