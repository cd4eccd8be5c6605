.PHONY: run test bench
run:
	./scripts/run-app.sh
test:
	./scripts/run-tests.sh
bench:
	./scripts/run-bench.sh
