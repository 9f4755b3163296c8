# Two entry points: `make run` builds and starts the game, `make test` builds and runs every test.
# Both install missing Debian packages first. ARGS are passed to the game, e.g. make run ARGS="--frames 300".
PRESET ?= default
BUILD  := build/$(PRESET)
ARGS   ?=

.PHONY: run run-bundles test build deps configure bench asan fuzz clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD)/apps/planet/planet $(ARGS)

# The game on the bundle form of assets/ (built by the asset_bundles target).
run-bundles: build
	@cmake --build --preset $(PRESET) --target asset_bundles
	$(BUILD)/apps/planet/planet --scene MainBundles --assets $(BUILD)/assets-bundled $(ARGS)

test: build
	ctest --preset $(PRESET) -j $$(nproc)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The benchmarks, built by the bench preset (-O3, NDEBUG), each run with its repetitions interleaved; the
# table at the end (scripts/bench_table.py) lists every goal: figure, baseline, ratio, goal, met.
# BENCH_FILTER picks benchmarks by name (a Google Benchmark regex), BENCH_REPETITIONS their repetitions.
BENCH_REPETITIONS ?= 5
BENCH_FILTER ?= .
bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench
	@rm -rf build/bench/results && mkdir -p build/bench/results
	@set -e; for b in build/bench/bench/*/*_bench; do \
	  name=$$(basename $$b); echo "== $$name"; \
	  $$b --benchmark_filter='$(BENCH_FILTER)' --benchmark_repetitions=$(BENCH_REPETITIONS) \
	      --benchmark_enable_random_interleaving=true --benchmark_out=build/bench/results/$$name.json \
	      --benchmark_out_format=json; \
	done
	@echo; scripts/bench_table.py build/bench/results/*.json

# Builds the libFuzzer targets (preset fuzz) and runs each for FUZZ_SECONDS from its committed seeds,
# several at once (FUZZ_JOBS, default one per core); see scripts/fuzz-all.sh.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/fuzz-all.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
