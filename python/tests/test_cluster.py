"""A Formula past one process: pickled as its text and options, and compiled
again where it is unpickled, in a multiprocessing pool and on a Dask cluster,
each giving what one process gives, bit for bit."""

import multiprocessing
import pickle

import pytest

import tallix

PICKLED = [
    ("A*2+B", {}),
    ("A/3", {"precision": 4, "decimal": ",", "thousands": "", "max_work": 9}),
    ("1.000*A", {"thousands": "."}),
    ("1.000,5*A", {"comma_decimal": True}),
    (b"A*\xff", {}),  # a bytes text, not UTF-8
    ("A(2)", {}),  # rewritten, not compiled
    ("", {}),
]


@pytest.mark.parametrize("text,options", PICKLED, ids=[repr(t) for t, _ in PICKLED])
def test_a_formula_pickles_as_its_text_and_options(text, options):
    formula = tallix.compile(text, **options)
    again = pickle.loads(pickle.dumps(formula))
    assert type(again) is tallix.Formula
    assert repr(again) == repr(formula)
    assert (again.names, again.compiled, again.text) == (formula.names, formula.compiled, text)
    values = {name: 7.5 for name in formula.names}
    assert again(values) == formula(values)


def column_values(formula, a, b):
    out = formula.columns(A=a, B=b)
    return out.values.tobytes(), out.statuses.tobytes()


def test_a_multiprocessing_pool_gives_what_one_process_gives():
    formula = tallix.compile("(A*1.25-B/7)^2+A%3-B/(A-7)")
    a = [float(i % 300 - 150) for i in range(40_000)]
    b = [i / 8 for i in range(40_000)]
    chunks = [(formula, a[i:i + 5000], b[i:i + 5000]) for i in range(0, 40_000, 5000)]
    # spawn: fresh interpreters, which import tallix and compile the text again.
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        parts = pool.starmap(column_values, chunks)
    values, statuses = column_values(formula, a, b)
    assert b"".join(p[0] for p in parts) == values
    assert b"".join(p[1] for p in parts) == statuses
    assert statuses.count(tallix.Status.DIVIDE_BY_ZERO) == 40_000 // 300


def test_a_dask_cluster_gives_what_one_process_gives():
    np = pytest.importorskip("numpy")
    pd = pytest.importorskip("pandas")
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("dask.distributed")
    formula = tallix.compile("(A*1.25-B/7)^2+A%3-B/(A-7)")
    rows = 10**7
    frame = pd.DataFrame({"A": np.arange(rows, dtype=np.float64) % 3000 - 1500,
                          "B": np.arange(rows, dtype=np.int64) / 8})

    def by_partition(part):
        out = formula.columns(part)
        return pd.DataFrame({"value": out.values, "status": out.statuses}, index=part.index)

    meta = pd.DataFrame({"value": pd.Series(dtype="float64"), "status": pd.Series(dtype="uint8")})
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        parts = dd.from_pandas(frame, npartitions=8).map_partitions(by_partition, meta=meta)
        assert parts.npartitions == 8
        result = parts.compute()
    alone = formula.columns(frame)
    assert np.array_equal(result["value"].to_numpy().view(np.uint64), alone.values.view(np.uint64))
    assert np.array_equal(result["status"].to_numpy(), alone.statuses)
    assert alone.failed == rows // 3000
