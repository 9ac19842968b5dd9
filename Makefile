# Front door: `make test` sets everything up and runs every test.
BUILD   ?= build
NATIVE  := $(BUILD)/native
WIN64   := $(BUILD)/win64
TSAN    := $(BUILD)/tsan
RELEASE := $(BUILD)/release
JOBS    ?= $(shell nproc)
FUZZ_SECONDS ?= 120

.PHONY: all deps native win64 tsan test test-native test-win64 fuzz clean run dist installer

all: native win64

deps:
	@tools/install-deps

$(NATIVE)/build.ninja: | deps
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTORVANE_FUZZ=ON

$(TSAN)/build.ninja: | deps
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTORVANE_TSAN=ON

$(WIN64)/build.ninja: | deps
	cmake -S . -B $(WIN64) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

native: deps $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

win64: deps $(WIN64)/build.ninja
	cmake --build $(WIN64) -j $(JOBS)

# The native unit tests again, under ThreadSanitizer.
tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

test-win64: win64
	tools/with-display ctest --test-dir $(WIN64) --output-on-failure -j $(JOBS)

# Every test run always runs; the target fails if any did.
test: native tsan win64
	@status=0; \
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) || status=1; \
	ctest --test-dir $(TSAN) --output-on-failure -j $(JOBS) -L unit || status=1; \
	tools/with-display ctest --test-dir $(WIN64) --output-on-failure -j $(JOBS) || status=1; \
	exit $$status

# The setup program, from a program folder (PROGRAM_DIR, default the one
# `make win64` assembles) into SETUP (see tools/make-installer).
VERSION     ?= 1.0.0
PROGRAM_DIR ?= $(WIN64)/dist
SETUP       ?= $(WIN64)/torvane-setup.exe
installer: win64
	tools/make-installer $(PROGRAM_DIR) $(SETUP) $(VERSION)

# Starts torvane.exe from build/win64/dist under Wine (see tools/run).
run: win64
	@BUILD=$(BUILD) tools/run

# The release's program folder, $(RELEASE)/dist, built to trust the public
# key UPDATE_KEY names (see server/README.md); never with the test key.
dist: deps
	@if [ -z "$(UPDATE_KEY)" ]; then \
	  echo "make dist: name the release's public key: make dist UPDATE_KEY=<public key file>" >&2; \
	  echo "  (made once with server/sign keygen and server/sign public-key; see server/README.md)" >&2; \
	  exit 2; \
	fi
	@if [ ! -f "$(UPDATE_KEY)" ]; then echo "make dist: $(UPDATE_KEY) does not exist" >&2; exit 2; fi
	@server/sign same-key "$(UPDATE_KEY)" server/keys/TEST_ONLY_public_key.pem; status=$$?; \
	if [ $$status -eq 0 ]; then \
	  echo "make dist: $(UPDATE_KEY) is the public TEST key; a release trusts its own key (server/README.md)" >&2; \
	  exit 2; \
	elif [ $$status -ne 1 ]; then exit 2; fi
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTORVANE_RELEASE=ON \
	  -DTORVANE_UPDATE_KEY="$(abspath $(UPDATE_KEY))"
	rm -rf $(RELEASE)/dist
	cmake --build $(RELEASE) -j $(JOBS) --target dist
	tools/make-installer $(RELEASE)/dist $(RELEASE)/torvane-setup.exe $(VERSION)
	@echo "Program folder: $(RELEASE)/dist; setup program: $(RELEASE)/torvane-setup.exe"

fuzz: native
	@for t in fuzz_base64 fuzz_database; do \
	  mkdir -p $(NATIVE)/fuzz-corpus/$$t; \
	  $(NATIVE)/tests/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 \
	    $(NATIVE)/fuzz-corpus/$$t tests/fuzz/corpus || exit 1; \
	done

clean:
	rm -rf $(BUILD)
