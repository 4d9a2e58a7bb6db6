# A walk's tables as troubleshooting.py reads them, for stale.md: a
# refusal whose pattern is a variable's, one whose pattern stale.md's map
# lacks, and a rotation, one of whose rows is accepted.
hash_sum='Hash Sum mismatch|File has unexpected size'
faults=(
    # the repository...                    made by             refused at  saying
    'signed by another key'                other_key_signs     update      'NO_PUBKEY|is not signed'
    'with a byte of its Packages changed'  packages_changed    update      "$hash_sum"
    'unsigned'                             signatures_removed  update      'does not have a Release file'
)
rotation=(
    # holding  signed by  refreshing       then
    old        both       accepted         -
    old        new        'Missing key'    recovered
)
