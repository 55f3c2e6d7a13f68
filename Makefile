# Quorvel Varn: set-up, build, play, test, bench. See README.md.
JOBS ?= $(shell nproc)
GEN  := -G Ninja
# Where `make install` puts the game; DESTDIR, when given, is put before it.
PREFIX ?= /usr/local

.PHONY: deps play test bench kill-test resize-test tsan build-release build-test unity-proof clean \
  install uninstall package

deps:
	@scripts/install-deps

# Each build ends with its stamp, by which `make install` tells that no file
# of the tree changed since.
build-release: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DGE_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS)
	@touch build/release/last-build.stamp

play: build-release
	./build/release/game/quorvel-varn

# The player's build (build/release, made by `make build-release` or `make
# play` as the tree's owner) installed under PREFIX, DESTDIR before it;
# nothing is built, so `sudo make install` leaves no file of root's in the
# tree. The install stops at a file it would replace that no install of the
# game put there (OVERWRITE=1 replaces it), and keeps the list of what it put
# in the game's folder there, which `make uninstall` with the same PREFIX and
# DESTDIR removes (dist/install, dist/uninstall).
install:
	@dist/install build/release "$(PREFIX)" "$(DESTDIR)" "$(OVERWRITE)"

uninstall:
	@dist/uninstall "$(PREFIX)" "$(DESTDIR)"

# The Debian package of the player's build: build/release/quorvel-varn_<version>_<arch>.deb.
package: build-release
	cd build/release && cpack -G DEB

build-test: deps
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DGE_SANITIZE=ON -DGE_BUILD_TESTS=ON -DGE_UNITY_BUILD=ON
	cmake --build build/test -j $(JOBS)
	@touch build/test/last-build.stamp

# The test build and all its tests, and the player's build as `make play`
# makes it (Release, every file compiled on its own), started once headless
# to its first frame (scripts/first-frame), then made into its Debian package,
# which dpkg-deb checks (scripts/check-package). The player's build compiles while
# the tests run, in the idle scheduling class: it takes only the processor
# time the tests leave (their servers, sounds and timers wait in real time),
# and its output follows theirs.
test: build-test
	@echo "make test: the player's build (make build-release) compiles beside the tests, into build/release.log"
	@chrt --idle 0 $(MAKE) --no-print-directory build-release >build/release.log 2>&1 & release=$$!; \
	  (cd build/test && ctest --output-on-failure -j $(JOBS)); tests=$$?; \
	  wait $$release; built=$$?; \
	  echo "make test: the player's build (make build-release), status $$built:"; cat build/release.log; \
	  [ $$tests -eq 0 ] && [ $$built -eq 0 ]
	scripts/first-frame build/release
	scripts/check-package build/release

# The kill test's full loop: the game killed at 50 random moments of a
# scripted run, started again after each (make test runs 3).
kill-test: build-test
	cd build/test && GE_KILL_ROUNDS=50 ./tests/test_game_e2e --gtest_filter='KillTest.TheGame*'

# The rapid resizes' full count: 300 on each screen of each X11 present path
# (make test runs 60).
resize-test: build-test
	cd build/test && GE_RESIZES=300 ./tests/test_game_e2e --gtest_filter='X11PresentPaths/RapidResizeTest.*'

# ThreadSanitizer over the tests of the threads of the sound, the motion
# sensors and the image preloader, in a build of its own (build/tsan); any
# report fails it. Not part of `make test`. What the system's libraries,
# built without it, touch through the functions they call (memcpy, recvmsg)
# is not checked (ignore_noninstrumented_modules; their locks still count):
# libpulse recycles its packets between its threads through atomics it
# cannot see, and each such false race, symbolized on the real-time sound
# thread, kept that thread busy for over 200 ms.
TSAN_TESTS := test_engine_audio test_engine_soundserver test_engine_platform test_engine_renderer
TSAN_RUN_OPTIONS := halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 \
  suppressions=$(CURDIR)/tests/tsan-suppressions.txt
tsan: deps
	cmake -S . -B build/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DGE_TSAN=ON -DGE_BUILD_TESTS=ON
	cmake --build build/tsan -j $(JOBS) --target $(TSAN_TESTS)
	cd build/tsan/tests && export TSAN_OPTIONS="$(TSAN_RUN_OPTIONS)" && \
	  ./test_engine_audio --gtest_brief=1 && ./test_engine_soundserver --gtest_brief=1 && \
	  ./test_engine_platform --gtest_brief=1 --gtest_filter='Motion*:Accelerometer*:RealtimeScheduling*' && \
	  ./test_engine_renderer --gtest_brief=1 --gtest_filter='ImagePreloader*'

# FILTER=REGEX runs only the cases it matches (e.g. 'BM_MenuFrame/x11');
# CORES=6,7 runs them on those cores only.
bench: deps
	cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DGE_BUILD_TESTS=OFF -DGE_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	$(if $(CORES),taskset -c $(CORES)) ./build/bench/bench/ge-bench $(if $(FILTER),--benchmark_filter='$(FILTER)')

# Any file compiles in any batch: the test build with batches of 2 and of 16
# files (build/unity2, build/unity16). Not part of `make test`, whose test
# unity_names checks the files' names instead.
UNITY_PROOF_SIZES := 2 16
unity-proof: deps
	set -e; for size in $(UNITY_PROOF_SIZES); do \
	  cmake -S . -B build/unity$$size $(GEN) -DCMAKE_BUILD_TYPE=Debug -DGE_SANITIZE=ON -DGE_BUILD_TESTS=ON \
	    -DGE_UNITY_BUILD=ON -DGE_UNITY_BATCH_SIZE=$$size; \
	  cmake --build build/unity$$size -j $(JOBS); \
	done

clean:
	rm -rf build
