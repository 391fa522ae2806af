#!/usr/bin/perl
# Lists the tags of a compound index with their key and FOR expressions.
use strict;
use warnings;
use XBase;
use XBase::Index;
my ($file) = @ARGV;
my $index = XBase::Index->new($file, type => 'C') or die XBase::Index->errstr;
for my $tag (@{$index->{'tags'}}) {
    my $sub = XBase::Index->new($file, tag => $tag, type => 'C') or die XBase::Index->errstr;
    print join("\t", $tag, $sub->{'key_string'}, $sub->{'for_string'} // ''), "\n";
}
