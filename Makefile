# Shortcuts for the scripts; the README's two commands need nothing but bash.
.PHONY: setup build test run bench measure package
setup: ; bash scripts/setup.sh
build: ; bash scripts/build.sh
test: ; bash scripts/test.sh
run: ; bash scripts/run.sh
bench: ; bash scripts/bench.sh
measure: ; bash scripts/measure-first-page.sh
package: ; bash scripts/package.sh
