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
	ctest --preset $(PRESET)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@for b in $(BUILD)/bench/*/*_bench; do echo "== $$b"; $$b; done

# Builds the libFuzzer targets (preset fuzz) and runs each for FUZZ_SECONDS from its committed seeds;
# what a run discovers goes to build/fuzz/corpus/<target>, never into the committed seeds.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@set -e; for t in $$(find build/fuzz/fuzz -type f -name '*_fuzz' -perm -u+x | sort); do \
	  name=$$(basename $$t); folder=$$(basename $$(dirname $$t)); \
	  seeds=fuzz/$$folder/corpus/$$name; work=build/fuzz/corpus/$$name; mkdir -p $$work; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  if [ ! -d $$seeds ]; then echo "$$name has no seed corpus in $$seeds"; exit 1; fi; \
	  $$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$work $$seeds; \
	done

clean:
	rm -rf build
