# The front door. `make test PRESETS=host` runs one build, `make test ONLY=WhiteList` the tests whose names match.
PRESETS ?= host arm asan tsan
ONLY ?= .
JOBS ?= $(shell nproc)

.PHONY: bench libs test lint format setup clean

libs: build/host/build.ninja
	@cmake --build build/host -j $(JOBS) --target eocdb edci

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

lint: build/host/build.ninja
	@scripts/lint

format: setup
	@scripts/lint --format

# The libraries alone need neither the cross compiler nor the tools of the tests.
setup:
	@scripts/setup $(if $(filter-out libs,$(MAKECMDGOALS)),,--libs)

clean:
	rm -rf build

build-%: build/%/build.ninja
	@cmake --build build/$* -j $(JOBS)

.PRECIOUS: build/%/build.ninja
build/%/build.ninja: CMakePresets.json | setup
	@cmake --preset $* > /dev/null
