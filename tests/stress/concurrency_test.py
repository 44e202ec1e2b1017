#!/usr/bin/env python3
"""Concurrency test: rounds of four installer runs at once on one machine, first four different
packages, then one package four times, while a fifth process adds registry values.

    tests/stress/concurrency_test.py [--rounds 20] [--keep]

The packages: the demo package and three generated ones of 60 files with a 40-batch SQL script;
the package run four times is the demo package. Every package holds component files of the same
component package, so that runs register and unregister in one catalog at the same time. (Runs
of the 300-file package of the kill test at once spend most of their time re-reading the shared
install log; --big adds it to the four packages.) Prints, and exits 1 when a figure that must be 0 is not: damaged files,
temporary files left after the round, runs refused as not administrator, false registration
failures, lost log keys, registry values and records, component files not registered once.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stress_machine as sm  # noqa: E402


class RegistryWriter(threading.Thread):
    """The fifth process: adds one registry value after another with z5machine until stopped."""

    def __init__(self, machine, first):
        super().__init__(daemon=True)
        self.machine = machine
        self.next = first
        self.added = []
        self.failed = []
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            name = f"C{self.next}"
            self.next += 1
            done = subprocess.run([self.machine.z5machine_path, "reg", "add", sm.STRESS_KEY, name, "REG_SZ",
                                   f"added while installing {name}"],
                                  env=self.machine.env, capture_output=True)
            (self.added if done.returncode == 0 else self.failed).append(name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--big", action="store_true",
                        help="the 300-file package instead of one of the 60-file ones")
    parser.add_argument("--keep", action="store_true", help="keep the machine folder")
    args = parser.parse_args()
    print(f"concurrency test: {args.rounds} rounds, binaries {sm.BIN}", flush=True)
    machine = sm.StressMachine(keep=args.keep)
    try:
        return run(machine, args.rounds, args.big)
    finally:
        machine.close()


def run(machine, rounds, big):
    demo = machine.demo_package()
    # With --big the 300-file package takes the first place; a package that is never installed
    # must not be made, or its components would count as unregistered.
    generated = [machine.generated_package("Gen300")] if big else []
    generated += [machine.generated_package(f"Gen{n}", files=60, batches=40, records=10)
                  for n in ("A", "B", "C")[len(generated):]]
    expected_status = {demo.pack_name: 1}

    figures = {
        "runs": 0,
        "registry values added meanwhile": 0,
        "runs refused as not administrator": 0,
        "runs with an unexpected status": 0,
        "false registration failures": 0,
        "damaged files": 0,
        "temporary files left after the round": 0,
        "lost log keys": 0,
        "lost registry values": 0,
        "lost records": 0,
        "component files not registered once": 0,
        "administrator test's value left": 0,
    }
    examples = []
    added = []
    temp_seen = set()
    started = time.monotonic()
    for round_number in range(1, rounds + 1):
        for package in generated:
            machine.regenerate(package)
        writer = RegistryWriter(machine, len(added))
        writer.start()
        for runs in ([demo] + generated, [demo] * 4):
            before = {name for name, _ in machine.log_sections()}
            processes = [(p, p.start(machine.env)) for p in runs]
            for package, process in processes:
                status = process.wait(timeout=900)
                figures["runs"] += 1
                if status == sm.NOT_ADMINISTRATOR:
                    figures["runs refused as not administrator"] += 1
                elif status != expected_status.get(package.pack_name, 0):
                    figures["runs with an unexpected status"] += 1
                    examples.append(f"round {round_number}: {package.pack_name} ended with "
                                    f"status {status}")
            new = [(n, lines) for n, lines in machine.log_sections() if n not in before]
            where = f"round {round_number}"
            sm.tally(figures, examples, "lost log keys", machine.lost_log_keys(new, len(runs)),
                     where)
            sm.tally(figures, examples, "false registration failures",
                     machine.registration_failures(new), where)
        writer.stop.set()
        writer.join()
        added += writer.added
        figures["registry values added meanwhile"] = len(added)
        examples += [f"round {round_number}: z5machine reg add {v} failed" for v in writer.failed]
        figures["lost registry values"] += len(writer.failed)

        where = f"round {round_number}"
        sm.tally(figures, examples, "damaged files", machine.damaged_files(), where)
        temps = set(machine.temp_files())
        figures["temporary files left after the round"] += len(temps - temp_seen)
        temp_seen |= temps
        sm.tally(figures, examples, "lost records", machine.lost_records([demo] + generated),
                 where)
        sm.tally(figures, examples, "component files not registered once",
                 machine.catalog_problems(), where)
        if machine.admin_value_left():
            figures["administrator test's value left"] += 1
        machine.move_log_aside()
        print(f"  round {round_number}: {time.monotonic() - started:.0f} s", flush=True)
        sm.show(figures)

    present = machine.registry_value_names(sm.STRESS_KEY)
    missing = [v for v in added if v not in present]
    figures["lost registry values"] += len(missing)
    examples += [f"registry value {v} lost" for v in missing[:10]]
    return sm.report("concurrency test", figures, examples,
                     must_be_zero=[k for k in figures
                                   if k not in ("runs", "registry values added meanwhile")])


if __name__ == "__main__":
    sys.exit(main())
