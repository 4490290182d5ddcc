"""The seed of the randomised tests: VELMORA_SEED when set, else a fresh one, printed."""

import os
import random

import pytest

_GIVEN = os.environ.get("VELMORA_SEED")
SEED = int(_GIVEN, 0) if _GIVEN else random.SystemRandom().getrandbits(64)


def pytest_report_header(config):
    return "VELMORA_SEED=%d" % SEED


@pytest.fixture
def rng():
    print("VELMORA_SEED=%d" % SEED)
    return random.Random(SEED)
