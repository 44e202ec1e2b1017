#!/usr/bin/env python3
"""What one flush costs on a file system: the floor under the install run's flush policy.

    bench/flush_latency.py [FOLDER] [--count N] [--fill M]

In a new folder under FOLDER (default /var/tmp), N times each (default 300):
  new file:   a new 1 KB file written, flushed (fdatasync) and renamed, as each copy of a run is;
  append:     100 bytes appended to one file and flushed, as the install log at an entry's end;
  nothing:    a flush of a file with nothing new to write (the device's cache flush alone).
With --fill, the folder first gets M empty files: a folder as full as an install run's target.
Prints the mean and the median of each in milliseconds. The folder is removed at the end.
"""

import argparse
import os
import shutil
import statistics
import tempfile
import time


def timed(count, step):
    times = []
    for i in range(count):
        t0 = time.perf_counter()
        step(i)
        times.append((time.perf_counter() - t0) * 1000)
    return statistics.mean(times), statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default="/var/tmp")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--fill", type=int, default=0)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="z5flush-", dir=args.folder)
    block = b"x" * 1024
    try:
        for i in range(args.fill):
            os.close(os.open(os.path.join(work, "FILL%d.DAT" % i), os.O_WRONLY | os.O_CREAT, 0o644))
        os.sync()

        def new_file(i):
            temp = os.path.join(work, "f%d.tmp" % i)
            fd = os.open(temp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            os.write(fd, block)
            os.fdatasync(fd)
            os.close(fd)
            os.rename(temp, os.path.join(work, "f%d" % i))

        log = os.open(os.path.join(work, "log"), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)

        def append(i):
            os.write(log, block[:100])
            os.fdatasync(log)

        def nothing(i):
            os.fdatasync(log)

        for name, step in (("new file", new_file), ("append", append), ("nothing", nothing)):
            mean, median = timed(args.count, step)
            print(f"{name:10} mean {mean:7.3f} ms   median {median:7.3f} ms")
        os.close(log)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
