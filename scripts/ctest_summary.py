#!/usr/bin/env python3
"""The closing lines of a ctest run, read from its JUnit file:

    ctest_summary.py RESULTS.xml [--no-skips]

Names each test that did not run, with its reason (the last line of its
output that gives one), then 'tests: N passed, N failed, N skipped' as the
last line. Exit status 1 when a test failed, when the file holds no test, or,
with --no-skips, when a test did not run; 0 otherwise.
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason(case):
    """Why a test did not run: its own word on it, else ctest's."""
    lines = [line.strip() for line in (case.findtext("system-out") or "").splitlines() if line.strip()]
    told = [line for line in lines if "skip" in line.lower()]
    if told:
        return told[-1]
    skipped = case.find("skipped")
    return skipped.get("message", "") if skipped is not None else "did not run"


def main(argv):
    if len(argv) not in (2, 3) or argv[2:] not in ([], ["--no-skips"]):
        sys.exit(__doc__)
    try:
        cases = ElementTree.parse(argv[1]).getroot().findall("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"tests: no results to read ({error})")
        return 1
    passed = sum(case.get("status") == "run" for case in cases)
    failed = [case for case in cases if case.get("status") == "fail"]
    skipped = [case for case in cases if case.get("status") not in ("run", "fail")]
    for case in skipped:
        print(f"did not run: {case.get('name')}: {reason(case)}")
    print(f"tests: {passed} passed, {len(failed)} failed, {len(skipped)} skipped")
    if skipped and argv[2:] == ["--no-skips"]:
        print("tests: every test must run here, and some did not")
        return 1
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
