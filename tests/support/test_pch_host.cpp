// The program that builds the tests' precompiled header (tests/support/test_pch.h) for every suite to
// reuse. It holds no tests and is not run.
