# Shortcuts for the scripts; the README's two commands need nothing but bash.
.PHONY: setup build test run bench
setup: ; bash scripts/setup.sh
build: ; bash scripts/build.sh
test: ; bash scripts/test.sh
run: ; bash scripts/run.sh
bench:
	QUILLORA_BUILD_DIR=build-release QUILLORA_BUILD_TYPE=Release bash scripts/build.sh
	bash scripts/with-test-services.sh bash -c 'for b in build-release/host/bench/*_bench; do $$b; done'
