#!/usr/bin/env python3
"""Kill test: installs the demo package and a generated package of 300 files (with a 402-batch SQL
script) on a throw-away machine, kills (SIGKILL) the installer at random points, and after each
kill checks what is left; then runs the same package again to its end and checks that run too.

    tests/stress/kill_test.py [--kills 200] [--seed N] [--keep]

Prints, and exits 1 when a figure that must be 0 is not:
  damaged files (every installed target and rewritten file whole: old or new, never cut),
  packages listed without their recorded files (right after a kill),
  temporary files left after the next run, runs refused as not administrator,
  lost log keys, registry values or records.
"""

import argparse
import os
import random
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stress_machine as sm  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the machine folder")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print(f"kill test: {args.kills} kills, seed {seed}, binaries {sm.BIN}", flush=True)

    machine = sm.StressMachine(keep=args.keep)
    try:
        return run(machine, args.kills, rng)
    finally:
        machine.close()


def run(machine, kills, rng):
    demo = machine.demo_package()
    generated = machine.generated_package("Gen300")
    packages = [demo, generated]
    # Registry values that are there before the first kill and must stay.
    kept_values = [f"V{i}" for i in range(50)]
    for name in kept_values:
        machine.z5machine("reg", "add", sm.STRESS_KEY, name, "REG_SZ", f"value {name}")

    # One complete run of each gives the time window in which kills land.
    duration = {}
    for package in packages:
        status, seconds = sm.run_to_end(machine, package)
        duration[package.pack_name] = seconds
        print(f"  a complete run of {package.pack_name}: status {status}, {seconds:.2f} s",
              flush=True)

    figures = {
        "kills": 0,
        "kills that left a damaged file": 0,
        "damaged files": 0,
        "packages listed without their recorded files": 0,
        "kills that left the administrator test's value": 0,
        "administrator test's value left after the next run": 0,
        "temporary files left after the next run": 0,
        "runs refused as not administrator": 0,
        "next runs with an unexpected status": 0,
        "lost log keys": 0,
        "lost registry values": 0,
        "lost records": 0,
    }
    examples = []
    finished_sections = {name for name, lines in machine.log_sections()
                         if any(k == "End Time" for k, _ in lines)}
    temp_seen = set()
    expected_status = {demo.pack_name: 1, generated.pack_name: 0}
    started = time.monotonic()
    while figures["kills"] < kills:
        package = packages[figures["kills"] % 2]
        if not finished_sections:
            finished_sections = {name for name, lines in machine.log_sections()
                                 if any(k == "End Time" for k, _ in lines)}
        if package is generated:
            machine.regenerate(generated)
        process = package.start(machine.env)
        time.sleep(rng.uniform(0, duration[package.pack_name] * 1.1))
        if process.poll() is not None:
            continue  # ended before the kill: no kill to count, try again
        process.send_signal(signal.SIGKILL)
        process.wait()
        figures["kills"] += 1

        damaged = machine.damaged_files()
        if damaged:
            figures["kills that left a damaged file"] += 1
            figures["damaged files"] += len(damaged)
            examples += [f"after kill {figures['kills']}: damaged {d}" for d in damaged[:3]]
        listed = machine.listed_without_files()
        figures["packages listed without their recorded files"] += len(listed)
        examples += [f"after kill {figures['kills']}: listed without files: {p}" for p in listed]
        if machine.admin_value_left():
            figures["kills that left the administrator test's value"] += 1

        # The next run goes to its end and repairs what the kill left.
        before = {name for name, _ in machine.log_sections()}
        status, _ = sm.run_to_end(machine, package)
        if status == sm.NOT_ADMINISTRATOR:
            figures["runs refused as not administrator"] += 1
        elif status != expected_status[package.pack_name]:
            figures["next runs with an unexpected status"] += 1
            examples.append(f"after kill {figures['kills']}: next run ended with {status}")
        sections = machine.log_sections()
        new = [(name, lines) for name, lines in sections if name not in before]
        where = f"after kill {figures['kills']}"
        sm.tally(figures, examples, "lost log keys", machine.lost_log_keys(new, 1), where)
        finished_sections |= {name for name, _ in new}
        temps = machine.temp_files()
        new_temps = set(temps) - temp_seen
        temp_seen |= set(temps)
        figures["temporary files left after the next run"] += len(new_temps)
        sm.tally(figures, examples, "lost records", machine.lost_records([package]), where)
        sm.tally(figures, examples, "damaged files", machine.damaged_files(),
                 f"after the run after kill {figures['kills']}")
        if machine.admin_value_left():
            figures["administrator test's value left after the next run"] += 1
        # Every finished run's section still holds its keys after the kill and the next run (the
        # log as read right after the next run: the checks since write nothing to it).
        by_name = dict(sections)
        for name in finished_sections:
            if name not in by_name or not any(k == "End Time" for k, _ in by_name[name]):
                figures["lost log keys"] += 1
                examples.append(f"[{name}] lost its keys")
        if figures["kills"] % 10 == 0:
            machine.move_log_aside()
            finished_sections = set()
        if figures["kills"] % 20 == 0:
            print(f"  {figures['kills']} kills, {time.monotonic() - started:.0f} s", flush=True)
            sm.show(figures)

    # The registry values are all there.
    present = machine.registry_value_names(sm.STRESS_KEY)
    missing = [v for v in kept_values if v not in present]
    figures["lost registry values"] += len(missing)
    examples += [f"registry value {v} lost" for v in missing]

    return sm.report("kill test", figures, examples,
                  must_be_zero=[k for k in figures
                                if k not in ("kills", "kills that left the administrator test's "
                                             "value")])


if __name__ == "__main__":
    sys.exit(main())
