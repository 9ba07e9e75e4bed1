# The front door. `make test PRESETS=host` runs one build, `make test ONLY=WhiteList` the tests whose names match.
PRESETS ?= host arm asan tsan
ONLY ?= .
JOBS ?= $(shell nproc)
# The plant of `make demo`: up to 4 CLTs and 256 CNUs.
CLTS ?= 2
CNUS ?= 6
# `make fuzz FUZZERS=ftp FUZZ_SECONDS=600` runs one fuzzer for longer, `make soak ROUNDS=100` a shorter soak.
FUZZERS ?= $(patsubst tests/fuzz/%_fuzzer.cpp,%,$(wildcard tests/fuzz/*_fuzzer.cpp))
FUZZ_SECONDS ?= 120
ROUNDS ?= 1000

.PHONY: bench libs demo test fuzzers fuzz soak lint format setup clean

libs: build/host/build.ninja
	@cmake --build build/host -j $(JOBS) --target eocdb edci

demo: build/host/build.ninja
	@JOBS=$(JOBS) sim/demo/run '$(CLTS)' '$(CNUS)'

test: $(PRESETS:%=build-%)
	@sim/box/run true
	@printf 'subdirs(%s)\n' $(PRESETS) > build/CTestTestfile.cmake
	@ctest --test-dir build -j $(JOBS) -R '$(ONLY)' --no-tests=error --output-on-failure --progress

bench: build/host/build.ninja build/arm/build.ninja
	@cmake --build build/host -j $(JOBS) --target bench
	@cmake --build build/arm -j $(JOBS) --target eocdb edci
	@for name in eocdb edci; do arm-linux-gnueabi-strip -o build/arm/$$name.stripped build/arm/lib/lib$$name.so; done
	@echo "Measuring; this takes about a minute."
	@sim/box/run build/host/bin/bench build/arm/eocdb.stripped build/arm/edci.stripped

fuzzers: build/fuzz/build.ninja
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers

fuzz: fuzzers
	@printf '%s\n' $(FUZZERS) | xargs -n 1 -P $(JOBS) tests/fuzz/run $(FUZZ_SECONDS)

soak:
	@$(MAKE) -j 2 --output-sync --no-print-directory soak-asan soak-tsan

soak-%: build/%/build.ninja
	@cmake --build build/$* -j $(JOBS) --target soak
	@sim/box/run build/$*/bin/soak $(ROUNDS)

lint: build/host/build.ninja
	@scripts/lint

format: setup
	@scripts/lint --format

# The libraries and the demo need neither the cross compiler nor the tools of the tests.
setup:
	@scripts/setup $(if $(filter-out libs demo,$(MAKECMDGOALS)),,$(if $(filter demo,$(MAKECMDGOALS)),--demo,--libs))

clean:
	rm -rf build

build-%: build/%/build.ninja
	@cmake --build build/$* -j $(JOBS)

.PRECIOUS: build/%/build.ninja
build/%/build.ninja: CMakePresets.json | setup
	@cmake --preset $* > /dev/null
