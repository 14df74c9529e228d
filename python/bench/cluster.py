"""A formula over a data frame of 10^7 rows on a Dask cluster of two worker
processes, in 8 partitions, checked bit for bit against one process.

    PYTHONPATH=build/default/python/site /usr/bin/python3 python/bench/cluster.py [ROWS]

Needs Debian's python3-dask, python3-distributed and python3-pandas. The
Formula goes to the workers pickled (its text and options) and is compiled
again there; tallix must be importable by the workers (PYTHONPATH is handed
down to them).
"""

import sys
import time

import numpy as np
import pandas as pd

import tallix

TEXT = "(A*1.25-B/7)^2+A%3-B/(A-7)"


def frame(rows):
    """A and B over `rows` rows, with a division by zero wherever A is 7."""
    a = np.arange(rows, dtype=np.float64) % 3000 - 1500
    return pd.DataFrame({"A": a, "B": np.arange(rows, dtype=np.int64) / 8})


def by_partition(formula, part):
    out = formula.columns(part)
    return pd.DataFrame({"value": out.values, "status": out.statuses}, index=part.index)


def on_cluster(formula, data, partitions=8, workers=2):
    """The values and statuses of `formula` over `data`, calculated on a
    LocalCluster of `workers` processes in `partitions` partitions."""
    import dask.dataframe as dd
    from dask.distributed import Client, LocalCluster

    meta = pd.DataFrame({"value": pd.Series(dtype="float64"),
                         "status": pd.Series(dtype="uint8")})
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster):
        frames = dd.from_pandas(data, npartitions=partitions)
        start = time.perf_counter()
        result = frames.map_partitions(lambda part: by_partition(formula, part), meta=meta)
        result = result.compute()
        return result, time.perf_counter() - start


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 10**7
    formula = tallix.compile(TEXT)
    data = frame(rows)
    start = time.perf_counter()
    alone = formula.columns(data)
    one_process = time.perf_counter() - start
    result, cluster_time = on_cluster(formula, data)
    assert np.array_equal(result["value"].to_numpy().view(np.uint64), alone.values.view(np.uint64))
    assert np.array_equal(result["status"].to_numpy(), alone.statuses)
    print(f"{rows:,} rows, {alone.failed:,} failed: identical on the cluster "
          f"(2 worker processes, 8 partitions) and in one process; "
          f"{cluster_time:.2f} s there, {one_process:.2f} s here")


if __name__ == "__main__":
    main()
