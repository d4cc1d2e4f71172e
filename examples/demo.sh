#!/bin/bash
# Runs the main job on the bundled example book.
bin="$1"
"$bin/vorlex" || true
