# make run    builds Ormelux and starts it on the demo data set (in run/)
# make test   installs what is missing, builds, and runs every test:
#             the release build (g++), the sanitizer build (clang, ASan+UBSan)
#             and the terminal journeys in tmux.  Leaves build/ormelux.

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The benchmarks are built by `make bench` only.
BENCH ?= OFF

.PHONY: run test build build-asan deps unit asan e2e bench clean

build:
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
	  -DORX_WERROR=ON -DORX_LTO=ON -DORX_BENCH=$(BENCH) $(CMAKE_FLAGS) >/dev/null
	@ninja -C build -j $(JOBS)

run: deps build
	@tools/prepare-run.sh run
	@cd run && ../build/ormelux

deps:
	@tools/install-deps.sh

unit: build
	cd build && ctest -j $(JOBS) --output-on-failure --timeout 300

build-asan:
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DORX_WERROR=ON -DORX_SANITIZE=ON -DORX_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@ninja -C build-asan -j $(JOBS)

asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 600

e2e: build
	-@tools/install-deps.sh office
	tests/e2e/run.sh build/ormelux

test: deps
	$(MAKE) unit
	$(MAKE) asan
	$(MAKE) e2e

bench:
	@tools/install-deps.sh bench
	@$(MAKE) --no-print-directory build BENCH=ON
	@for b in build/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build build-asan
